#pragma once

#include <QSpinBox>

// A whole-number spin field whose text may also be left empty ("not given"). Empty text stays
// empty when the field loses focus; an arrow press on an empty field brings the value back.
// A number outside the range is refused openly (SpinRefusal.h) and stays in the field: OK keeps
// refusing it until the age is mended or cleared.
class TAgeSpinEdit final : public QSpinBox {
    Q_OBJECT

public:
    explicit TAgeSpinEdit(QWidget* parent = nullptr);

    bool isEmpty() const { return m_empty; }
    // Empties the text ("not given"); the value stays for an arrow press to bring back.
    void clearValue();
    void stepBy(int steps) override;
    // For the dialog's OK: true when a typed number is refused now or was on leaving the field
    // (the OK press that took the focus then only shows the refusal).
    bool refuseBeforeStoring();

Q_SIGNALS:
    void refused(const QString& typed);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    mutable bool m_empty = false;
    bool m_refusalPending = false;
};
