#pragma once

#include "data/DatabaseError.h"
#include "data/FbRef.h"

#include <firebird/Interface.h>

#include <utility>

namespace fb {

// A status object for one call of the client library: runs the call with a throwing wrapper
// and turns the library's exception into DatabaseError.
class Status {
public:
    Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    template <typename Call>
    decltype(auto) operator()(Call&& call)
    {
        try {
            return std::forward<Call>(call)(&m_wrapper);
        } catch (const Firebird::FbException& error) {
            throw DatabaseError::fromStatus(error.getStatus());
        }
    }

private:
    Disposable<Firebird::IStatus> m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

} // namespace fb
