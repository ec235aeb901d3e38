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
// The UDP port of the name service, where node-status queries go.
constexpr std::uint16_t NameServicePort = 137;
constexpr std::uint16_t NameServiceResponseMask = 0x8000;
constexpr std::uint16_t NameServiceResponse = 0x8000;
constexpr std::uint16_t NameServiceRequest = 0x0000;
constexpr std::uint16_t NameServiceOpcodeMask = 0x7800;
constexpr std::uint16_t NameServiceOpcodeQuery = 0x0000;
constexpr std::uint16_t NameServiceFlagBroadcast = 0x0010;
constexpr std::uint16_t NameServiceFlagAuthoritative = 0x0400;
constexpr std::uint16_t NameServiceTypeNodeStatus = 0x0021;
constexpr std::uint16_t NameServiceClassInternet = 0x0001;

// The 12-octet message header, fields in wire order.
struct NameServiceHeader {
    std::uint16_t transactionId = 0;
    std::uint16_t flags = 0;
    std::uint16_t questionCount = 0;
    std::uint16_t answerCount = 0;
    std::uint16_t authorityCount = 0;
    std::uint16_t additionalCount = 0;
};

// The 46-octet STATISTICS block of a node status response (RFC 1002
// 4.2.18). UNIT_ID is the answering adapter's MAC address.
struct NodeStatistics {
    MacAddress unitId{};
    std::uint8_t jumpers = 0;
    std::uint8_t testResult = 0;
    std::uint16_t versionNumber = 0;
    std::uint16_t periodOfStatistics = 0;
    std::uint16_t crcErrors = 0;
    std::uint16_t alignmentErrors = 0;
    std::uint16_t collisions = 0;
    std::uint16_t sendAborts = 0;
    std::uint32_t goodSends = 0;
    std::uint32_t goodReceives = 0;
    std::uint16_t retransmits = 0;
    std::uint16_t noResourceConditions = 0;
    std::uint16_t freeCommandBlocks = 0;
    std::uint16_t totalCommandBlocks = 0;
    std::uint16_t maxTotalCommandBlocks = 0;
    std::uint16_t pendingSessions = 0;
    std::uint16_t maxPendingSessions = 0;
    std::uint16_t maxTotalSessions = 0;
    std::uint16_t sessionDataPacketSize = 0;
};

constexpr std::size_t NameServiceHeaderSize = 12;
constexpr std::size_t NodeStatisticsSize = 46;
constexpr std::size_t NodeStatusRequestSize = 50;

// First-level encoding: the first 16 octets of the name, ASCII letters
// upper-cased, zero-filled to 16, each octet as two letters A..P.
std::string encodeNetBiosName(std::string_view name);
// Label form: 0x20, the 32 letters, then the scope's labels and a zero
// octet. Empty when the encoded name is not 32 letters long.
std::string packNetBiosName(std::string_view encodedName, std::string_view scope);

std::string encodeHeader(const NameServiceHeader& header);
bool decodeHeader(std::string_view message, std::size_t& cursor, NameServiceHeader& header);
std::string encodeWord(std::uint16_t value);
bool decodeWord(std::string_view message, std::size_t& cursor, std::uint16_t& value);
// The 32 letters as they stand, then ".label" for each scope label. Label
// pointers are not followed. After a failure the cursor and the name may
// have moved on; the message is then of no further use.
bool decodeResourceName(std::string_view message, std::size_t& cursor, std::string& name);
bool decodeNodeStatistics(std::string_view message, std::size_t& cursor,
                          NodeStatistics& statistics);

// The 50-octet NODE STATUS REQUEST for the name "*" without scope.
std::string nodeStatusRequest(std::uint16_t transactionId);
