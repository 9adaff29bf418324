#include "reaction/RtfText.h"

#include <QStringDecoder>
#include <QVector>
#include <cctype>

namespace RtfText {

namespace {

// Only exact matches count; a word such as "fonttblx" is not hidden.
bool isHiddenDestination(QByteArrayView word)
{
    static const char* const hidden[] = {"fonttbl",      "colortbl",
                                         "stylesheet",   "info",
                                         "pict",         "object",
                                         "header",       "footer",
                                         "headerl",      "headerr",
                                         "footerl",      "footerr",
                                         "listtable",    "listoverridetable",
                                         "rsidtbl",      "generator",
                                         "themedata",    "colorschememapping",
                                         "latentstyles", "datastore",
                                         "xmlnstbl",     "filetbl",
                                         "revtbl",       "fldinst",
                                         "bkmkstart",    "bkmkend"};
    for (const char* name : hidden) {
        if (word == name)
            return true;
    }
    return false;
}

struct GroupState {
    // Set by \* or a listed destination; nested groups copy it, so everything inside stays hidden.
    bool hidden = false;
    int unicodeSkip = 1; // characters that stand in for one \uN character
};

// Gives 0–15 for a hex digit of either case and -1 for anything else; 'B' is lowered to 'b' and
// gives 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

bool isRtf(const QByteArray& data)
{
    return data.startsWith("{\\rtf");
}

QString toPlainText(const QByteArray& rtf)
{
    QByteArray codec = "windows-1251";
    QString text;
    // The root state is never popped (see the '}' branch), so stack.last() is always valid and
    // extra closing braces are ignored.
    QVector<GroupState> stack{GroupState{}};
    int skipAfterUnicode = 0; // stand-in characters still to drop

    auto emitChar = [&](QChar c) {
        if (skipAfterUnicode > 0) {
            --skipAfterUnicode;
            return;
        }
        if (!stack.last().hidden)
            text.append(c);
    };
    auto emitByte = [&](char byte) {
        if (skipAfterUnicode > 0) {
            --skipAfterUnicode;
            return;
        }
        if (stack.last().hidden)
            return;
        // A fresh decoder for each byte carries no state between bytes; an unknown code page name
        // falls back to Latin-1.
        QStringDecoder decoder(codec.constData());
        const QString decoded = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1))
                                                  : QString(QLatin1Char(byte));
        text.append(decoded);
    };

    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf.at(i);
        if (c == '{') {
            stack.append(stack.last());
            ++i;
        } else if (c == '}') {
            if (stack.size() > 1)
                stack.removeLast();
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else if (c != '\\') {
            emitChar(QLatin1Char(c));
            ++i;
        } else if (i + 1 >= n) {
            ++i;
        } else {
            const char next = rtf.at(i + 1);
            if (next == '\'') {
                // For "\'c0", high is 12 and low is 0, giving byte 192. Bad digits emit nothing,
                // but the four bytes are still skipped.
                const int high = i + 2 < n ? hexValue(rtf.at(i + 2)) : -1;
                const int low = i + 3 < n ? hexValue(rtf.at(i + 3)) : -1;
                if (high >= 0 && low >= 0)
                    emitByte(static_cast<char>(high * 16 + low));
                i += 4;
            } else if (next == '\\' || next == '{' || next == '}') {
                emitChar(QLatin1Char(next));
                i += 2;
            } else if (next == '~') {
                emitChar(QChar(0x00A0));
                i += 2;
            } else if (next == '*') {
                stack.last().hidden = true;
                i += 2;
            } else if (next == '\r' || next == '\n') {
                emitChar(QLatin1Char('\n'));
                i += 2;
            } else if (!std::isalpha(static_cast<unsigned char>(next))) {
                i += 2; // other control symbols (\- optional hyphen, \_ ...) show nothing
            } else {
                qsizetype j = i + 1;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf.at(j))))
                    ++j;
                const QByteArrayView word(rtf.constData() + i + 1, j - i - 1);
                qsizetype k = j;
                if (k < n && (rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(rtf.at(k))))) {
                    ++k;
                    while (k < n && std::isdigit(static_cast<unsigned char>(rtf.at(k))))
                        ++k;
                }
                const bool hasParameter = k > j;
                const int parameter = hasParameter ? QByteArrayView(rtf.constData() + j, k - j).toInt() : 0;
                if (k < n && rtf.at(k) == ' ')
                    ++k;
                i = k;

                if (word == "par" || word == "line" || word == "sect" || word == "page") {
                    emitChar(QLatin1Char('\n'));
                } else if (word == "tab") {
                    emitChar(QLatin1Char('\t'));
                } else if (word == "u" && hasParameter) {
                    // Negative parameters are UTF-16 units written as signed 16-bit numbers: -3913
                    // + 65536 = 61623.
                    const char16_t unit = static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter);
                    emitChar(QChar(unit));
                    skipAfterUnicode = stack.last().unicodeSkip;
                } else if (word == "uc" && hasParameter) {
                    stack.last().unicodeSkip = parameter;
                } else if (word == "ansicpg" && hasParameter) {
                    // For example, \ansicpg1252 gives "windows-1252" for the bytes that follow.
                    codec = "windows-" + QByteArray::number(parameter);
                } else if (isHiddenDestination(word)) {
                    stack.last().hidden = true;
                }
            }
        }
    }
    // Removes the leading and trailing newlines that \par and \page leave.
    return text.trimmed();
}

} // namespace RtfText
