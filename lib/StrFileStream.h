// A file stream that hands out its content one line at a time.
#pragma once

#include "TFileStreamW.h"

#include <QByteArray>

#include <memory>

class TStrFileStreamW : public TFileStreamW {
public:
    static constexpr int BufferSize = 16384;

    // Opens as TFileStreamW does (with its exceptions); reads nothing yet.
    TStrFileStreamW(const QString& fileName, std::uint16_t mode);

    // The next line, octets as they are in the file. LF ends a line, and so
    // does CR LF; neither is part of the line. A CR that is the last octet of
    // a fill is dropped, so a CR LF split between fills ends its line too.
    QByteArray ReadLine();
    // The same into line, reusing its room.
    void ReadLine(QByteArray& line);
    // True once a fill found no more octets (from the start for an empty file).
    bool EndOfFile() const { return FEndOfFile; }

private:
    void Fill();

    std::unique_ptr<char[]> FBuffer;
    int FBufferPos = 0; // 0-based index of the next octet not yet handed out
    int FBufferCount = 0;
    bool FEndOfFile = false;
};
