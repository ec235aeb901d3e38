/*
 * Cuts a file into lines through one buffer. ReadLine takes pieces from the buffer and calls Fill
 * when it is used up, so a line longer than a fill is joined from several pieces.
 */
#include "StrFileStream.h"

#include <cstring>

TStrFileStreamW::TStrFileStreamW(const QString& fileName, std::uint16_t mode)
    : TFileStreamW(fileName, mode), FBuffer(std::make_unique<char[]>(BufferSize)) {
    FEndOfFile = Size() == 0;
}

void TStrFileStreamW::Fill() {
    FBufferCount = static_cast<int>(Read(FBuffer.get(), BufferSize));
    FEndOfFile = FBufferCount == 0;
    FBufferPos = 0;
}

QByteArray TStrFileStreamW::ReadLine() {
    QByteArray line;
    ReadLine(line);
    return line;
}

void TStrFileStreamW::ReadLine(QByteArray& line) {
    line.resize(0); // keeps the room of earlier lines
    for (;;) {
        if (FBufferPos >= FBufferCount)
            Fill();
        if (FBufferCount == 0)
            return;
        const char* start = FBuffer.get() + FBufferPos;
        const std::size_t left = static_cast<std::size_t>(FBufferCount - FBufferPos);
        const char* found = static_cast<const char*>(std::memchr(start, '\n', left));
        const int end = found ? static_cast<int>(found - FBuffer.get()) : FBufferCount;
        int pieceEnd = end;
        if (pieceEnd > FBufferPos && FBuffer[pieceEnd - 1] == '\r')
            --pieceEnd;
        line.append(start, pieceEnd - FBufferPos);
        // Without an LF this lands one past the count, and the loop fills again. A file "a\n"
        // gives "a" and then an empty line, since only the next fill finds the end.
        FBufferPos = end + 1;
        if (found)
            return;
    }
}
