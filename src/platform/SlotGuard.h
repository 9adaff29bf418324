#pragma once

#include <exception>
#include <type_traits>
#include <utility>

// No exception may unwind through Qt's event loop: a database error leaving a slot while a modal
// dialog runs its own loop is undefined behaviour (the window is torn down, the process may die).
// Every slot and window handler that can fail runs through runGuarded, which reports the error
// in a message box captioned "Ошибка" and lets the window go on.

// Shows the error of a guarded handler (null: something that is not a std::exception).
void reportEscapedError(const std::exception* error) noexcept;

// Runs the handler; an exception it throws is reported and swallowed. False when one was.
template <typename Handler>
bool runGuarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        reportEscapedError(&error);
    } catch (...) {
        reportEscapedError(nullptr);
    }
    return false;
}

// A slot for connect() that runs the handler guarded; a handler without parameters ignores the
// signal's arguments.
template <typename Handler>
auto guardedSlot(Handler handler)
{
    return [handler = std::move(handler)](auto&&... arguments) {
        runGuarded([&] {
            if constexpr (std::is_invocable_v<const Handler&>)
                handler();
            else
                handler(std::forward<decltype(arguments)>(arguments)...);
        });
    };
}

// The same for a member function: guardedSlot(this, &TForm::SaveExecute). It takes no arguments
// or exactly the signal's.
template <typename Object, typename Result, typename... Parameters>
auto guardedSlot(Object* object, Result (Object::*method)(Parameters...))
{
    return [object, method](auto&&... arguments) {
        runGuarded([&] {
            if constexpr (sizeof...(Parameters) == 0)
                (object->*method)();
            else
                (object->*method)(std::forward<decltype(arguments)>(arguments)...);
        });
    };
}
