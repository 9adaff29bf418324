#pragma once

#include <QKeyEvent>

#include <utility>

// How a spin box refuses a typed number outside its range, openly: on leaving the field, on
// Enter, or when the dialog asks before storing, the box's refused(typed) signal tells what was
// typed. The range spin boxes then put the old value back; the age field (keepTyped) keeps the
// refused number in view, so that a second OK cannot store an age the user never gave.

inline bool isEnterKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// The refusal, on a spin box and its pending flag (set when a refusal was shown on leaving the
// field, so that the OK press that took the focus stores nothing).
template <typename SpinBox>
struct SpinRefusal {
    SpinBox& box;
    bool& pending;
    bool keepTyped = false;

    // A typed number that is not acceptable: say so and put the value back.
    bool refuseTyped()
    {
        const QString typed = box.text().trimmed();
        if (typed.isEmpty() || box.hasAcceptableInput())
            return false;
        Q_EMIT box.refused(typed);
        if (!keepTyped)
            box.setValue(box.value());
        return true;
    }

    bool refuseBeforeStoring()
    {
        if (std::exchange(pending, false) || refuseTyped())
            return true;
        box.interpretText();
        return false;
    }

    void focusOut() { pending = refuseTyped() || pending; }

    // True when the key was taken.
    bool enter(QKeyEvent& event)
    {
        if (!isEnterKey(event) || !refuseTyped())
            return false;
        box.selectAll();
        event.accept();
        return true;
    }
};
