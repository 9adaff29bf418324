#pragma once

#include <QSpinBox>

// A whole-number spin field whose text may also be left empty ("not given"). Empty text stays
// empty when the field loses focus; an arrow press on an empty field brings the value back.
class TAgeSpinEdit final : public QSpinBox {
    Q_OBJECT

public:
    explicit TAgeSpinEdit(QWidget* parent = nullptr);

    bool isEmpty() const { return m_empty; }
    // Empties the text ("not given"); the value stays for an arrow press to bring back.
    void clearValue();
    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;

private:
    mutable bool m_empty = false;
};
