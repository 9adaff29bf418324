#include "ui/AgeSpinEdit.h"

#include "ui/SpinRefusal.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

TAgeSpinEdit::TAgeSpinEdit(QWidget* parent)
    : QSpinBox(parent)
{
    // Typing into the field either gives a new value or empties it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { m_empty = text.isEmpty(); });
    connect(this, &QSpinBox::valueChanged, this, [this] { m_refusalPending = false; });
}

bool TAgeSpinEdit::refuseBeforeStoring()
{
    return SpinRefusal<TAgeSpinEdit>{*this, m_refusalPending, true}.refuseBeforeStoring();
}

void TAgeSpinEdit::focusOutEvent(QFocusEvent* event)
{
    const QString typed = lineEdit()->text();
    const bool refused = !typed.trimmed().isEmpty() && !hasAcceptableInput();
    SpinRefusal<TAgeSpinEdit>{*this, m_refusalPending, true}.focusOut();
    QSpinBox::focusOutEvent(event);
    // The spin box puts its last value back on leaving; a refused age stays in view instead,
    // and OK goes on refusing it until it is mended or cleared.
    if (refused) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typed);
    }
}

void TAgeSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (!SpinRefusal<TAgeSpinEdit>{*this, m_refusalPending, true}.enter(*event))
        QSpinBox::keyPressEvent(event);
}

void TAgeSpinEdit::clearValue()
{
    m_empty = true;
    lineEdit()->clear();
}

void TAgeSpinEdit::stepBy(int steps)
{
    if (m_empty) {
        m_empty = false;
        lineEdit()->setText(textFromValue(value()));
        return;
    }
    QSpinBox::stepBy(steps);
}

QValidator::State TAgeSpinEdit::validate(QString& input, int& pos) const
{
    if (input.isEmpty())
        return QValidator::Acceptable;
    // A number above the range may be typed in full, to be refused rather than cut short.
    static const QRegularExpression number(QStringLiteral("^\\d{1,4}$"));
    const QValidator::State state = QSpinBox::validate(input, pos);
    return state == QValidator::Invalid && number.match(input.trimmed()).hasMatch() ? QValidator::Intermediate : state;
}

int TAgeSpinEdit::valueFromText(const QString& text) const
{
    if (text.isEmpty())
        return value();
    m_empty = false;
    return QSpinBox::valueFromText(text);
}

QString TAgeSpinEdit::textFromValue(int value) const
{
    return m_empty ? QString() : QSpinBox::textFromValue(value);
}

QAbstractSpinBox::StepEnabled TAgeSpinEdit::stepEnabled() const
{
    if (m_empty)
        return StepUpEnabled | StepDownEnabled;
    return QSpinBox::stepEnabled();
}
