// The id of each NetBIOS query: random, so that an answer meant for another
// program's query, or one guessed by a stranger, is unlikely to match.
#pragma once

#include <QRandomGenerator>

#include <cstdint>

inline std::uint16_t randomTransactionId() {
    return static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(0xFFFF));
}
