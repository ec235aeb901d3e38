// Shows octet strings from files as text.
#pragma once

#include <QString>

#include <string_view>

// UTF-8, where an octet that does not begin a valid UTF-8 sequence stands for
// its Latin-1 character.
QString octetsToText(std::string_view octets);
