/*
 * Holds a result or an error in one variant and tells them apart by index, not type, so both may
 * be the same type. Wrapping an error in Unexpected is what selects the failure side.
 */
#pragma once

#include <utility>
#include <variant>

// A value or the error that prevented it. Build a failure with `Unexpected{error}`.
template <typename E>
struct Unexpected
{
    E error;
};

template <typename E>
Unexpected(E) -> Unexpected<E>;

template <typename T, typename E>
class Expected
{
public:
    Expected(T value) : m_data(std::in_place_index<0>, std::move(value)) { }
    Expected(Unexpected<E> failure) : m_data(std::in_place_index<1>, std::move(failure.error)) { }

    bool hasValue() const { return m_data.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Callers check hasValue() first.
    const T &value() const & { return std::get<0>(m_data); }
    T &value() & { return std::get<0>(m_data); }
    T &&value() && { return std::get<0>(std::move(m_data)); }
    // Needs hasValue() to be false: std::get throws std::bad_variant_access while a value is held.
    const E &error() const { return std::get<1>(m_data); }

    const T &operator*() const & { return value(); }
    const T *operator->() const { return &value(); }

private:
    std::variant<T, E> m_data;
};
