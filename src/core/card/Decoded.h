#pragma once

#include <QString>

#include <optional>
#include <utility>

// The result of decoding something read from a card: a value, or the reason it could not be decoded.
// A card may carry anything, so a decoder never throws and never guesses; the caller stops its
// listing at the field that failed and shows the reason.
template <typename T> class Decoded
{
public:
    Decoded(T value) : m_value(std::move(value)) {}

    static Decoded failure(QString reason)
    {
        Decoded result;
        result.m_reason = std::move(reason);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when ok().
    const T& value() const { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    // Empty when ok().
    const QString& reason() const { return m_reason; }

private:
    Decoded() = default;

    std::optional<T> m_value;
    QString m_reason;
};
