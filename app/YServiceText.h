#pragma once
// YServiceText: an 8-bit text carried in a slot of a service's argument record (the names that
// "YRegisterAllPlugins" and "YWindowsCreateStyle" take).
#include "core/YObject.h"
#include "core/YString.h"

#include <string>
#include <utility>

class YServiceText : public YObject {
public:
    explicit YServiceText(std::string text) : text(std::move(text)) {}

    std::string text;
};

// The text of a slot's object up to its first NUL, byte for byte; the empty text for null or
// for any other object.
inline YString YServiceTextOf(const YObject* object)
{
    const auto* carried = dynamic_cast<const YServiceText*>(object);
    return carried ? YString::FromBytes(carried->text.c_str()) : YString();
}
