/*
 * Dialog for editing the date, time and note of a stored test record. ShowDataTestForm copies the
 * record into the form, fills the date and time editors and calls setNote, then copies the edited
 * record back only when OK is accepted. A note that was read only in part is shown cut to
 * TestNote::MaxLength. Unless the memo is changed, the full stored text is written back as it was.
 * m_storedNote, m_storedLength and m_shownNote hold that state, and keepsStoredNote decides it.
 * NoteEdit trims pastes to the room left, and NoteCount_Label shows the room left, the excess or
 * the notice about a cut stored note.
 */
#include "results/gui/DataTestForm.h"

#include "data/gui/StorableTextCheck.h"
#include "data/TestNote.h"
#include "platform/MessageReporter.h"
#include "platform/gui/DialogKit.h"

#include <QDateEdit>
#include <algorithm>
#include <functional>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The note's memo: a paste takes only as much as still fits the note's limit, so that pasting a
// whole file cannot block the window while it lays the text out. afterCutPaste tells how much
// of the pasted text was taken.
class NoteEdit final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Called only when a paste was trimmed, with the number of characters inserted and the number
    // offered.
    std::function<void(qsizetype taken, qsizetype offered)> afterCutPaste;

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return QPlainTextEdit::insertFromMimeData(source);
        const QString text = source->text();
        // characterCount includes a final paragraph separator, hence the -1. The selection is
        // subtracted because the paste replaces it. For example, 91 - 1 - 10 gives 80 characters
        // kept when 10 of them are selected.
        const qsizetype kept = document()->characterCount() - 1 - textCursor().selectedText().size();
        // Clamped at 0 because typed text can already exceed the limit, which would make the room
        // negative.
        const qsizetype room = std::max<qsizetype>(0, TestNote::MaxLength - kept);
        // A paste that fits is left entirely to the base class.
        if (text.size() <= room)
            return QPlainTextEdit::insertFromMimeData(source);
        // Only the first room characters go in as plain text, replacing any selection.
        insertPlainText(text.left(room));
        if (afterCutPaste)
            afterCutPaste(room, text.size());
    }
};

class TDataTest_Form final : public QDialog {
public:
    TDataTest_Form()
    {
        setObjectName(QStringLiteral("DataTest_Form"));
        DialogKit::setupToolDialog(this, QStringLiteral("Данные тестирования"));

        auto* panel = new QFrame(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Raised);
        DateTest_Edit = new QDateEdit(panel);
        DateTest_Edit->setObjectName(QStringLiteral("DateTest_Edit"));
        DateTest_Edit->setCalendarPopup(true);
        DateTest_Edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        TimeTest_Edit = new QTimeEdit(panel);
        TimeTest_Edit->setObjectName(QStringLiteral("TimeTest_Edit"));
        TimeTest_Edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        NoteTest_Edit = new NoteEdit(panel);
        NoteTest_Edit->setObjectName(QStringLiteral("NoteTest_Edit"));
        NoteTest_Edit->setTabChangesFocus(true);
        NoteCount_Label = new QLabel(panel);
        NoteCount_Label->setObjectName(QStringLiteral("NoteCount_Label"));
        NoteCount_Label->setWordWrap(true);
        // Typing is never trimmed, only pastes, so every change recounts and may report an excess.
        connect(NoteTest_Edit, &QPlainTextEdit::textChanged, this, [this] { showNoteCount(); });
        // insertPlainText emits textChanged synchronously, so showNoteCount runs first and this
        // message then overwrites the label until the next edit.
        NoteTest_Edit->afterCutPaste = [this](qsizetype taken, qsizetype offered) {
            NoteCount_Label->setStyleSheet(QStringLiteral("color: #a00000"));
            NoteCount_Label->setText(QStringLiteral("Вставлено %1 из %2 знаков: примечание не может быть длиннее %3 "
                                                    "знаков.")
                                         .arg(TestNote::countText(taken), TestNote::countText(offered),
                                              TestNote::countText(TestNote::MaxLength)));
        };

        auto* dateLabel = new QLabel(QStringLiteral("Дата тестирования"), panel);
        dateLabel->setBuddy(DateTest_Edit);
        auto* timeLabel = new QLabel(QStringLiteral("Время тестирования"), panel);
        timeLabel->setBuddy(TimeTest_Edit);
        auto* noteLabel = new QLabel(QStringLiteral("Примечание"), panel);
        noteLabel->setBuddy(NoteTest_Edit);
        auto* grid = new QGridLayout(panel);
        grid->addWidget(dateLabel, 0, 0);
        grid->addWidget(timeLabel, 0, 1);
        grid->addWidget(DateTest_Edit, 1, 0);
        grid->addWidget(TimeTest_Edit, 1, 1);
        grid->addWidget(noteLabel, 2, 0, 1, 2);
        grid->addWidget(NoteTest_Edit, 3, 0, 1, 2);
        grid->addWidget(NoteCount_Label, 4, 0, 1, 2);

        auto* buttons = DialogKit::okCancelButtons(this, QStringLiteral("Ok_But"), [this] { OK_ButClick(); }).row;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(panel);
        layout->addLayout(buttons);
        setFixedSize(360, 330);
    }

    // The stored note goes into the memo; one longer than a note may be (stored before the limit,
    // read only in part: storedLength is its whole length) is shown cut, and kept as it is unless
    // it is edited.
    void setNote(const QString& note, qint64 storedLength)
    {
        // Taking the maximum with note.size() covers a note stored whole: with a length of -1 (the
        // value OK sets), m_storedLength becomes the text's own length.
        m_storedNote = note;
        m_storedLength = std::max<qint64>(storedLength, note.size());
        // The memo never starts longer than the limit, so an untouched cut note gives no
        // over-limit count.
        m_shownNote = note.left(TestNote::MaxLength);
        NoteTest_Edit->setPlainText(m_shownNote);
        showNoteCount();
    }

    TTestData TestData;
    QDateEdit* DateTest_Edit;
    QTimeEdit* TimeTest_Edit;
    NoteEdit* NoteTest_Edit;
    QLabel* NoteCount_Label;

private:
    bool keepsStoredNote(const QString& text) const
    {
        // This compares text, not edit history. Editing the memo and then restoring exactly the
        // shown start counts as keeping the stored note again.
        return m_storedLength > TestNote::MaxLength && text == m_shownNote;
    }

    // Counts down the characters left; says when the note is over the limit.
    void showNoteCount()
    {
        const QString text = NoteTest_Edit->toPlainText();
        // Negative once typed text passes the limit, which selects the red branch below.
        const qsizetype left = TestNote::MaxLength - text.size();
        if (keepsStoredNote(text)) {
            NoteCount_Label->setStyleSheet(QString());
            NoteCount_Label->setText(
                QStringLiteral("Сохранённое примечание длиннее %1 знаков (%2): показано начало. "
                               "Если его не править, оно останется как есть.")
                    .arg(TestNote::countText(TestNote::MaxLength), TestNote::countText(m_storedLength)));
        } else if (left >= 0) {
            NoteCount_Label->setStyleSheet(QString());
            NoteCount_Label->setText(QStringLiteral("Осталось знаков: %1").arg(TestNote::countText(left)));
        } else {
            NoteCount_Label->setStyleSheet(QStringLiteral("color: #a00000"));
            NoteCount_Label->setText(QStringLiteral("Примечание длиннее допустимого на %1 знаков (не больше %2).")
                                         .arg(TestNote::countText(-left), TestNote::countText(TestNote::MaxLength)));
        }
    }

    void OK_ButClick()
    {
        // A test cannot have been taken on a day still to come.
        if (DateTest_Edit->date() > QDate::currentDate()) {
            messageReporter().showMessage(
                QStringLiteral("Дата тестирования (%1) позже сегодняшней (%2). Повторите ввод.")
                    .arg(DateTest_Edit->date().toString(QStringLiteral("dd.MM.yyyy")),
                         QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
                DialogKit::InputErrorCaption, MessageIcon::Information);
            DateTest_Edit->setFocus();
            return;
        }
        const QString text = NoteTest_Edit->toPlainText();
        const bool kept = keepsStoredNote(text);
        // When the shown start is unchanged, the whole stored text is saved, so the cut display
        // never replaces the full note.
        const QString note = kept ? m_storedNote : text;
        // The length check is skipped for a kept note, which is longer than the limit by
        // construction.
        if (!kept && !TestNote::fits(note)) {
            messageReporter().showMessage(
                QStringLiteral("Примечание длиннее %1 знаков (%2). Сократите его.")
                    .arg(TestNote::countText(TestNote::MaxLength), TestNote::countText(note.size())),
                DialogKit::InputErrorCaption, MessageIcon::Information);
            NoteTest_Edit->setFocus();
            return;
        }
        // Only a changed note is checked. An unchanged stored note is saved again even if the
        // check would now reject it, and a failed check leaves the dialog open.
        if (note != m_storedNote && !checkStorableText(note, QStringLiteral("Примечание")))
            return;
        // Date and time come from separate editors. The time editor's format reaches seconds.
        TestData.DateTest = QDateTime(DateTest_Edit->date(), TimeTest_Edit->time());
        TestData.Comments = note;
        if (!kept)
            TestData.CommentsLength = -1; // a note of its own now: stored whole
        accept();
    }

    QString m_storedNote;
    qint64 m_storedLength = 0;
    QString m_shownNote;
};

} // namespace

bool ShowDataTestForm(TTestData& ATestData)
{
    TDataTest_Form form;
    form.TestData = ATestData;
    // An invalid DateTest starts the editors at the current moment.
    const QDateTime when = ATestData.DateTest.isValid() ? ATestData.DateTest : QDateTime::currentDateTime();
    form.DateTest_Edit->setDate(when.date());
    form.TimeTest_Edit->setTime(when.time());
    form.setNote(ATestData.Comments, ATestData.CommentsLength);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The record is copied back only after acceptance, so a cancel leaves ATestData exactly as it
    // came.
    ATestData = form.TestData;
    return true;
}
