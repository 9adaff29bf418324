#pragma once

#include <memory>
#include <utility>

// Owning references to the Firebird client's interfaces. Reference-counted interfaces are given
// back with release(), builders and status objects with dispose(); either happens exactly once,
// when the owner goes, however it goes.
//
// Calls that end an object on success (IAttachment::detach, ITransaction::commit,
// IStatement::free, IResultSet::close, IBlob::close, IService::detach) have already released it
// when they return; finishWith() runs such a call and then gives the reference up. When the call
// fails, the reference still owns the object and releases it.
namespace fb {

struct Releaser {
    template <typename T>
    void operator()(T* object) const noexcept
    {
        object->release();
    }
};

struct Disposer {
    template <typename T>
    void operator()(T* object) const noexcept
    {
        object->dispose();
    }
};

template <typename T>
using Ref = std::unique_ptr<T, Releaser>;

template <typename T>
using Disposable = std::unique_ptr<T, Disposer>;

// Runs a call that ends the object on success (it receives the raw pointer) and gives the
// reference up once it returned; a throwing call leaves the reference owning.
template <typename T, typename Deleter, typename Call>
void finishWith(std::unique_ptr<T, Deleter>& owner, Call&& call)
{
    if (!owner)
        return;
    std::forward<Call>(call)(owner.get());
    (void)owner.release(); // ended by the call itself
}

} // namespace fb
