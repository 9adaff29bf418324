#include "ui/AgeSpinEdit.h"

#include "ui/SpinRefusal.h"

#include <QLineEdit>
#include <QRegularExpression>

TAgeSpinEdit::TAgeSpinEdit(QWidget* parent)
    : QSpinBox(parent)
{
    // Typing into the field either gives a new value or empties it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { m_empty = text.isEmpty(); });
    connect(this, &QSpinBox::valueChanged, this, [this] { m_refusalPending = false; });
}

bool TAgeSpinEdit::refuseBeforeStoring()
{
    return SpinRefusal<TAgeSpinEdit>{*this, m_refusalPending}.refuseBeforeStoring();
}

void TAgeSpinEdit::focusOutEvent(QFocusEvent* event)
{
    SpinRefusal<TAgeSpinEdit>{*this, m_refusalPending}.focusOut();
    QSpinBox::focusOutEvent(event);
}

void TAgeSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (!SpinRefusal<TAgeSpinEdit>{*this, m_refusalPending}.enter(*event))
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
