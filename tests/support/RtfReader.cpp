#include "support/RtfReader.h"

#include <QStringDecoder>

namespace {

struct State {
    bool skip = false;
    bool picture = false;
    int unicodeSkip = 1;
};

} // namespace

RtfContent readRtf(const QByteArray& rtf)
{
    RtfContent content;
    if (!rtf.startsWith("{\\rtf"))
        return content;
    // Bytes written as \'hh are decoded as windows-1251.
    QStringDecoder ansi("windows-1251");
    QVector<State> stack;
    State state;
    QString cell;
    QByteArray pictureHex;
    int pendingSkip = 0;
    int depth = 0;
    const auto addText = [&](const QString& text) {
        if (state.skip)
            return;
        content.text += text;
        cell += text;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            stack.append(state);
            ++depth;
            // {\* opens an ignorable destination, so the whole group is skipped.
            if (i + 2 < rtf.size() && rtf[i + 1] == '\\' && rtf[i + 2] == '*')
                state.skip = true;
        } else if (c == '}') {
            // Only the group that turned picture on finishes the picture, since its enclosing
            // state is not a picture one; subgroups inside \pict do not.
            if (state.picture && !stack.isEmpty() && !stack.last().picture) {
                QImage image;
                image.loadFromData(QByteArray::fromHex(pictureHex), "PNG");
                content.pictures.append(image);
                pictureHex.clear();
            }
            // An unmatched } returns what was read so far, with wellFormed false.
            if (stack.isEmpty())
                return content;
            state = stack.takeLast();
            // Closing the outermost group ends reading; bytes after it are ignored.
            if (--depth == 0) {
                content.wellFormed = true;
                break;
            }
        } else if (c == '\\') {
            ++i;
            if (i >= rtf.size())
                break;
            const char n = rtf[i];
            if (n == '\\' || n == '{' || n == '}') {
                if (pendingSkip > 0)
                    --pendingSkip;
                else
                    addText(QString(QLatin1Char(n)));
            } else if (n == '\'') {
                // The two characters after the quote are one byte: \'c0 reads "c0".
                const QByteArray hex = rtf.mid(i + 1, 2);
                i += 2;
                if (pendingSkip > 0)
                    --pendingSkip;
                else
                    addText(ansi.decode(QByteArray::fromHex(hex)));
            } else if (n == '~') {
                addText(QString(QChar(0x00A0)));
            } else if (n == '*') {
                state.skip = true;
            } else if (std::isalpha(uchar(n))) {
                qsizetype end = i;
                while (end < rtf.size() && std::isalpha(uchar(rtf[end])))
                    ++end;
                const QByteArray word = rtf.mid(i, end - i);
                qsizetype numberEnd = end;
                if (numberEnd < rtf.size() && rtf[numberEnd] == '-')
                    ++numberEnd;
                while (numberEnd < rtf.size() && std::isdigit(uchar(rtf[numberEnd])))
                    ++numberEnd;
                const QByteArray number = rtf.mid(end, numberEnd - end);
                i = numberEnd;
                // A space right after the word or number is its delimiter and is consumed; any
                // other character is stepped back so the loop reads it next.
                if (i < rtf.size() && rtf[i] == ' ')
                    ; // the delimiter space belongs to the control word
                else
                    --i;
                if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
                    state.skip = true;
                else if (word == "pict")
                    state.picture = true;
                else if (word == "uc")
                    state.unicodeSkip = number.toInt();
                else if (word == "u") {
                    const int code = number.toInt();
                    // Negative numbers are the signed 16-bit form: -3 becomes 65533.
                    addText(QString(QChar(char16_t(code < 0 ? code + 65536 : code))));
                    pendingSkip = state.unicodeSkip;
                } else if (word == "par" || word == "line") {
                    addText(QStringLiteral("\n"));
                } else if (word == "tab") {
                    addText(QStringLiteral("\t"));
                } else if (word == "cell") {
                    // The tab goes to the text directly, not through addText, so it does not enter
                    // the next cell's text.
                    if (!state.skip) {
                        content.text += QLatin1Char('\t');
                        content.cells.append(cell.trimmed());
                    }
                } else if (word == "row") {
                    if (!state.skip) {
                        ++content.rows;
                        content.text += QLatin1Char('\n');
                    }
                }
                // These words start a new cell text, so \cell stores only what came since the last
                // of them.
                if (word == "par" || word == "cell" || word == "row" || word == "pard")
                    cell.clear();
            }
        } else if (c == '\r' || c == '\n') {
            // line breaks of the file are not text
        } else if (state.picture) {
            // Inside a picture, plain characters are its hex digits, not text.
            pictureHex += c;
        } else if (pendingSkip > 0) {
            --pendingSkip;
        } else {
            addText(QString(QLatin1Char(c)));
        }
    }
    return content;
}
