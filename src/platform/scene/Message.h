#pragma once
#include <any>

// The one argument of a named message or delayed call. Empty for calls
// without argument; receivers read it with As<T>() and ignore a mismatch.
class MessageArg {
public:
    MessageArg() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, MessageArg>>>
    MessageArg(T&& v) : value_(std::forward<T>(v)) {}
    template <class T>
    const T* As() const { return std::any_cast<T>(&value_); }
    bool Empty() const { return !value_.has_value(); }

private:
    std::any value_;
};
