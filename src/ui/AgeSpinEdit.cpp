#include "ui/AgeSpinEdit.h"

#include <QLineEdit>

TAgeSpinEdit::TAgeSpinEdit(QWidget* parent)
    : QSpinBox(parent)
{
    // Typing into the field either gives a new value or empties it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { m_empty = text.isEmpty(); });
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
    return QSpinBox::validate(input, pos);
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
