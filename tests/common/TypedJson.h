#pragma once
// A JSON value as text that also tells the type of every number (unsigned, signed or float),
// for comparing two readings of one text to the types they built.
#include <string>

#include "exchange/LntJson.h"

namespace plenvio_test {

inline std::string typedJson(const lntjson::Json& v) {
    using Json = lntjson::Json;
    switch (v.type()) {
        case Json::value_t::number_unsigned: return "u" + v.dump();
        case Json::value_t::number_integer: return "i" + v.dump();
        case Json::value_t::number_float: return "f" + v.dump();
        case Json::value_t::array: {
            std::string out = "[";
            for (const auto& e : v) out += typedJson(e) + ",";
            return out + "]";
        }
        case Json::value_t::object: {
            std::string out = "{";
            for (auto it = v.begin(); it != v.end(); ++it) out += Json(it.key()).dump() + ":" + typedJson(*it) + ",";
            return out + "}";
        }
        default: return v.dump();
    }
}

}  // namespace plenvio_test
