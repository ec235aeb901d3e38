// NetBIOS name-service messages (RFC 1001 and RFC 1002), as far as the
// node-status exchange needs them. Pure functions over octet strings:
// encoders return octets for the caller to concatenate; decoders read at a
// cursor, check first that enough octets remain, report success and move
// the cursor past what they consumed. Wire numbers are big-endian.
#pragma once

#include "core/Addresses.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Header bits, record type and record class.
constexpr std::uint16_t NSPResponseMask = 0x8000;
constexpr std::uint16_t NSPResponse = 0x8000;
constexpr std::uint16_t NSPRequest = 0x0000;
constexpr std::uint16_t NSPOpcodeMask = 0x7800;
constexpr std::uint16_t NSPOpcodeQuery = 0x0000;
constexpr std::uint16_t NSPFlagBroadcast = 0x0010;
constexpr std::uint16_t NSPFlagAuthoritative = 0x0400;
constexpr std::uint16_t NSPTypeNBSTAT = 0x0021;
constexpr std::uint16_t NSPClassIN = 0x0001;

// The 12-octet message header, fields in wire order.
struct TNSPHeader {
    std::uint16_t NAME_TRN_ID = 0;
    std::uint16_t FLAGS = 0;
    std::uint16_t QDCOUNT = 0;
    std::uint16_t ANCOUNT = 0;
    std::uint16_t NSCOUNT = 0;
    std::uint16_t ARCOUNT = 0;
};

// The 46-octet STATISTICS block of a node status response (RFC 1002
// 4.2.18). UNIT_ID is the answering adapter's MAC address.
struct TNBStatistics {
    TMACAddress UNIT_ID{};
    std::uint8_t JUMPERS = 0;
    std::uint8_t TEST_RESULT = 0;
    std::uint16_t VERSION_NUMBER = 0;
    std::uint16_t PERIOD_OF_STATISTICS = 0;
    std::uint16_t NUMBER_OF_CRCs = 0;
    std::uint16_t NUMBER_ALIGNMENT_ERRORS = 0;
    std::uint16_t NUMBER_OF_COLLISIONS = 0;
    std::uint16_t NUMBER_SEND_ABORTS = 0;
    std::uint32_t NUMBER_GOOD_SENDS = 0;
    std::uint32_t NUMBER_GOOD_RECEIVES = 0;
    std::uint16_t NUMBER_RETRANSMITS = 0;
    std::uint16_t NUMBER_NO_RESOURCE_CONDITIONS = 0;
    std::uint16_t NUMBER_FREE_COMMAND_BLOCKS = 0;
    std::uint16_t TOTAL_NUMBER_COMMAND_BLOCKS = 0;
    std::uint16_t MAX_TOTAL_NUMBER_COMMAND_BLOCKS = 0;
    std::uint16_t NUMBER_PENDING_SESSIONS = 0;
    std::uint16_t MAX_NUMBER_PENDING_SESSIONS = 0;
    std::uint16_t MAX_TOTAL_SESSIONS_POSSIBLE = 0;
    std::uint16_t SESSION_DATA_PACKET_SIZE = 0;
};

constexpr std::size_t NSPHeaderSize = 12;
constexpr std::size_t NBStatisticsSize = 46;
constexpr std::size_t NodeStatusRequestSize = 50;

// First-level encoding: the first 16 octets of the name, ASCII letters
// upper-cased, zero-filled to 16, each octet as two letters A..P.
std::string EncodeNBName(std::string_view name);
// Label form: 0x20, the 32 letters, then the scope's labels and a zero
// octet. Empty when the encoded name is not 32 letters long.
std::string PackNBName(std::string_view encodedName, std::string_view scope);

std::string EncodeNSPHeader(const TNSPHeader& header);
bool DecodeNSPHeader(std::string_view message, std::size_t& cursor, TNSPHeader& header);
std::string EncodeNSPWord(std::uint16_t value);
bool DecodeNSPWord(std::string_view message, std::size_t& cursor, std::uint16_t& value);
// The 32 letters as they stand, then ".label" for each scope label. Label
// pointers are not followed. After a failure the cursor and the name may
// have moved on; the message is then of no further use.
bool DecodeRRName(std::string_view message, std::size_t& cursor, std::string& name);
bool DecodeNBStatistics(std::string_view message, std::size_t& cursor, TNBStatistics& statistics);

// The 50-octet NODE STATUS REQUEST for the name "*" without scope.
std::string NodeStatusRequest(std::uint16_t transactionId);
