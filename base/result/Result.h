#pragma once
// What a step that can fail returns outside the plug-in: a value, or a failure with a message
// that names the thing and the reason. Result<void> stands for what once returned bool.
// A failure may also carry a kind (the second parameter: an enum, or a small struct when a
// failure leaves more behind), where callers must tell failures apart (a provider that
// timed out from one that failed). No exceptions: asking a failure for its value, or a
// success for its error, is a programming fault that aborts the process with a line on
// standard error, in every build.
//
// A moved-from result keeps its side: a moved-from success holds a moved-from value, a
// moved-from failure a moved-from message.
//
// Threads: a result is a plain value; one thread at a time may use one result.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace nimbora::base {

// The kind of a failure that needs none.
enum class NoKind { Plain };

// A failure on its way into a Result: what Fail gives and any Result<T, K> takes.
template <typename K>
struct Failure {
    K Kind{};
    std::string Message;
};

inline Failure<NoKind> Fail(std::string message) {
    return {NoKind::Plain, std::move(message)};
}

template <typename K>
Failure<K> Fail(K kind, std::string message) {
    return {std::move(kind), std::move(message)};
}

namespace detail {
[[noreturn]] inline void Misused(const char* what) {
    std::fprintf(stderr, "Result: %s\n", what);
    std::abort();
}
} // namespace detail

template <typename T, typename K = NoKind>
class [[nodiscard]] Result {
public:
    using value_type = T;

    // A success: `return value;`. Never another result: a Result<bool> copied from a failure
    // must stay a failure, not become a success holding what its operator bool says.
    template <typename U = T>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, Failure<K>> && std::is_constructible_v<T, U&&>)
        Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    // A failure: `return Fail("...");`.
    Result(Failure<K> failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return std::get<0>(Checked(true)); }
    const T& Value() const& { return std::get<0>(Checked(true)); }
    T&& Value() && { return std::get<0>(std::move(Checked(true))); }

    const std::string& Error() const { return std::get<1>(Checked(false)).Message; }
    const K& Kind() const { return std::get<1>(Checked(false)).Kind; }
    // The failure, to hand on to a caller's result of another value type.
    Failure<K> Failed() const& { return std::get<1>(Checked(false)); }
    Failure<K> Failed() && { return std::get<1>(std::move(Checked(false))); }

private:
    std::variant<T, Failure<K>>& Checked(bool wantValue) {
        if (Ok() != wantValue) {
            detail::Misused(wantValue ? "Value() of a failure" : "Error() or Kind() of a success");
        }
        return state_;
    }
    const std::variant<T, Failure<K>>& Checked(bool wantValue) const {
        return const_cast<Result*>(this)->Checked(wantValue);
    }

    std::variant<T, Failure<K>> state_;
};

template <typename K>
class [[nodiscard]] Result<void, K> {
public:
    using value_type = void;

    // A success: `return {};`.
    Result() = default;
    Result(Failure<K> failure) : failure_(std::move(failure)) {}

    bool Ok() const { return !failure_.has_value(); }
    explicit operator bool() const { return Ok(); }

    const std::string& Error() const { return Checked().Message; }
    const K& Kind() const { return Checked().Kind; }
    Failure<K> Failed() const& { return Checked(); }
    Failure<K> Failed() && { return std::move(Checked()); }

private:
    const Failure<K>& Checked() const {
        if (!failure_) {
            detail::Misused("Error() or Kind() of a success");
        }
        return *failure_;
    }
    Failure<K>& Checked() {
        if (!failure_) {
            detail::Misused("Error() or Kind() of a success");
        }
        return *failure_;
    }

    std::optional<Failure<K>> failure_;
};

} // namespace nimbora::base
