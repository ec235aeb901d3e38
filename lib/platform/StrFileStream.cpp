/*
 * Splits a file into lines from a fixed buffer that Fill reloads through the base class's Read.
 * ReadLineView finds the line ends, and ReadLine copies its result. Calling Read or Seek directly
 * between lines would break the sequence, since the buffer has already read ahead.
 */
#include "platform/StrFileStream.h"

#include <cstring>

TStrFileStreamW::TStrFileStreamW(const QString& fileName, std::uint16_t mode)
    : TFileStreamW(fileName, mode), FBuffer(std::make_unique<char[]>(BufferSize)) {
    // A file that cannot seek has Size -1, so it does not count as empty here.
    FEndOfFile = Size() == 0;
}

void TStrFileStreamW::Fill() {
    FBufferCount = static_cast<int>(Read(FBuffer.get(), BufferSize));
    FEndOfFile = FBufferCount == 0;
    FBufferPos = 0;
}

QByteArray TStrFileStreamW::ReadLine() {
    const std::string_view line = ReadLineView();
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

std::string_view TStrFileStreamW::ReadLineView() {
    bool gathering = false;
    for (;;) {
        if (FBufferPos >= FBufferCount)
            Fill();
        if (FBufferCount == 0)
            return gathering ? std::string_view(FLine) : std::string_view();
        const char* start = FBuffer.get() + FBufferPos;
        const std::size_t left = static_cast<std::size_t>(FBufferCount - FBufferPos);
        const char* found = static_cast<const char*>(std::memchr(start, '\n', left));
        const int end = found ? static_cast<int>(found - FBuffer.get()) : FBufferCount;
        int pieceEnd = end;
        // With "ab\r\n" at index 0 the LF is at 3 and pieceEnd drops to 2, giving "ab". The first
        // test keeps an empty piece from looking before its start.
        if (pieceEnd > FBufferPos && FBuffer[pieceEnd - 1] == '\r')
            --pieceEnd;
        const std::string_view piece(start, static_cast<std::size_t>(pieceEnd - FBufferPos));
        // Without an LF this is FBufferCount + 1, which still makes the next pass refill.
        FBufferPos = end + 1;
        // Most lines lie within one fill and are handed out where they are.
        if (found && !gathering)
            return piece;
        if (gathering)
            FLine.append(piece);
        else
            FLine.assign(piece);
        gathering = true;
        if (found)
            return FLine;
    }
}
