/*
 * Both spin boxes pass each refusal to a SpinRefusal built on the spot over the box and its own
 * m_refusalPending flag, so that flag is the only refusal state kept between calls. validate()
 * widens the base check so that an out-of-range number counts as Intermediate instead of Invalid
 * and can be typed in full. Focus loss, Enter and the dialog's OK then run the refusal. A real
 * value change clears the pending flag.
 */
#include "ui/RangeSpinBox.h"

#include "ui/SpinRefusal.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <utility>

namespace {

// Text that is a number, only outside the range: let it be typed in full so it can be refused.
bool looksLikeNumber(const QString& text, bool decimals)
{
    // At most six digits, so a longer run stays Invalid and the field cannot fill with an endless
    // number.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,6}$"));
    // Either separator is allowed, with up to three decimals: "12," and "12.5" match, "12.5.1"
    // does not.
    static const QRegularExpression fraction(QStringLiteral("^\\d{1,6}([.,]\\d{0,3})?$"));
    return (decimals ? fraction : whole).match(text.trimmed()).hasMatch();
}

} // namespace

TRangeSpinBox::TRangeSpinBox(int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent)
{
    setRange(minimum, maximum);
    // Without keyboard tracking, valueChanged fires only when typing is finished, and that signal
    // is what clears m_refusalPending.
    setKeyboardTracking(false);
    setToolTip(QStringLiteral("Допустимо ") + rangeText());
    // Any accepted value, typed or stepped, clears a refusal left pending by focus loss, so a
    // later OK stores it.
    connect(this, &QSpinBox::valueChanged, this, [this] { m_refusalPending = false; });
}

QString TRangeSpinBox::rangeText() const
{
    return QStringLiteral("от %1 до %2").arg(minimum()).arg(maximum());
}

bool TRangeSpinBox::refuseBeforeStoring()
{
    return SpinRefusal<TRangeSpinBox>{*this, m_refusalPending}.refuseBeforeStoring();
}

bool TRangeSpinBox::refuseTyped()
{
    return SpinRefusal<TRangeSpinBox>{*this, m_refusalPending}.refuseTyped();
}

QValidator::State TRangeSpinBox::validate(QString& text, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    // Only text the base rejects outright is softened: with range 20 to 100, "300" is Invalid to
    // the base but Intermediate here, so it stays in the field and can be refused.
    return state == QValidator::Invalid && looksLikeNumber(text, false) ? QValidator::Intermediate : state;
}

void TRangeSpinBox::focusOutEvent(QFocusEvent* event)
{
    // The refusal runs before the base handler, which interprets the text and would otherwise
    // revert it before it can be reported.
    SpinRefusal<TRangeSpinBox>{*this, m_refusalPending}.focusOut();
    QSpinBox::focusOutEvent(event);
}

void TRangeSpinBox::keyPressEvent(QKeyEvent* event)
{
    // An Enter that refused a number is accepted here and never reaches the base, so the dialog's
    // default button does not fire.
    if (!SpinRefusal<TRangeSpinBox>{*this, m_refusalPending}.enter(*event))
        QSpinBox::keyPressEvent(event);
}

TRangeDoubleSpinBox::TRangeDoubleSpinBox(double minimum, double maximum, int decimals, QWidget* parent)
    : QDoubleSpinBox(parent)
{
    // Decimals go first because the range is rounded to the decimals in force when it is set.
    setDecimals(decimals);
    setRange(minimum, maximum);
    setKeyboardTracking(false);
    setToolTip(QStringLiteral("Допустимо ") + rangeText());
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] { m_refusalPending = false; });
}

QString TRangeDoubleSpinBox::rangeText() const
{
    // The bounds use the user's locale and the box's decimals, so the decimal separator shown
    // matches what the user types.
    const QLocale locale;
    return QStringLiteral("от %1 до %2")
        .arg(locale.toString(minimum(), 'f', decimals()), locale.toString(maximum(), 'f', decimals()));
}

bool TRangeDoubleSpinBox::refuseBeforeStoring()
{
    return SpinRefusal<TRangeDoubleSpinBox>{*this, m_refusalPending}.refuseBeforeStoring();
}

bool TRangeDoubleSpinBox::refuseTyped()
{
    return SpinRefusal<TRangeDoubleSpinBox>{*this, m_refusalPending}.refuseTyped();
}

QValidator::State TRangeDoubleSpinBox::validate(QString& text, int& pos) const
{
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    // The fraction pattern applies here, so "150,25" in a 0 to 100 box with two decimals survives
    // typing and is then refused.
    return state == QValidator::Invalid && looksLikeNumber(text, true) ? QValidator::Intermediate : state;
}

void TRangeDoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    SpinRefusal<TRangeDoubleSpinBox>{*this, m_refusalPending}.focusOut();
    QDoubleSpinBox::focusOutEvent(event);
}

void TRangeDoubleSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (!SpinRefusal<TRangeDoubleSpinBox>{*this, m_refusalPending}.enter(*event))
        QDoubleSpinBox::keyPressEvent(event);
}
