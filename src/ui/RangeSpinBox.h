#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// Spin boxes that let a number outside their range be typed and then refuse it openly (a plain
// spin box swallows such input without a word or quietly puts the old value back): on leaving
// the field, on Enter, or when the dialog asks before storing, the old value comes back and
// refused() tells what was typed, so the dialog can say so. Enter on a refused number stays in
// the field instead of pressing the dialog's default button. The value changes only when the
// typing is finished (no keyboard tracking), so a refused "300" never passes through 30.

class TRangeSpinBox final : public QSpinBox {
    Q_OBJECT

public:
    TRangeSpinBox(int minimum, int maximum, QWidget* parent = nullptr);

    // The range as the dialog shows it beside the field ("от 20 до 100").
    QString rangeText() const;
    // For the dialog's OK: true when the typed number is refused now, or was refused on leaving
    // the field for the OK button (once). Otherwise the typed value is taken and false returned.
    bool refuseBeforeStoring();

Q_SIGNALS:
    void refused(const QString& typed);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool refuseTyped();
    bool m_refusalPending = false;
};

class TRangeDoubleSpinBox final : public QDoubleSpinBox {
    Q_OBJECT

public:
    TRangeDoubleSpinBox(double minimum, double maximum, int decimals, QWidget* parent = nullptr);

    QString rangeText() const;
    bool refuseBeforeStoring();

Q_SIGNALS:
    void refused(const QString& typed);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool refuseTyped();
    bool m_refusalPending = false;
};
