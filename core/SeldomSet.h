#pragma once
// Fields that few records ever set, kept in one record beside their owner so that an owner
// without them carries a single pointer. Invariant: the side record exists only once one of
// its fields was set to a value other than its default; without it every field reads as its
// default (none, an empty rectangle, 0), and once made it is kept.
#include <memory>

template <class Fields>
class SeldomSet {
public:
    template <class T>
    const T& get(T Fields::*field) const {
        static const T none{};
        return fields_ ? (*fields_).*field : none;
    }
    template <class T>
    void set(T Fields::*field, const T& value) {
        if (!fields_) {
            if (value == T{}) return;
            fields_ = std::make_unique<Fields>();
        }
        (*fields_).*field = value;
    }

private:
    std::unique_ptr<Fields> fields_;
};
