// A file stream that hands out its content one line at a time.
#pragma once

#include "platform/TFileStreamW.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <string_view>

class TStrFileStreamW : public TFileStreamW {
public:
    static constexpr int BufferSize = 16384;

    // Opens as TFileStreamW does (with its exceptions); reads nothing yet.
    TStrFileStreamW(const QString& fileName, std::uint16_t mode);

    // The next line, octets as they are in the file. LF ends a line, and so
    // does CR LF; neither is part of the line. A CR that is the last octet of
    // a fill is dropped, so a CR LF split between fills ends its line too.
    QByteArray ReadLine();
    // The same without a copy: the view stays valid until the next call.
    std::string_view ReadLineView();
    // True once a fill found no more octets (from the start for an empty file).
    bool EndOfFile() const { return FEndOfFile; }

private:
    void Fill();

    std::unique_ptr<char[]> FBuffer;
    int FBufferPos = 0; // 0-based index of the next octet not yet handed out
    int FBufferCount = 0;
    bool FEndOfFile = false;
    std::string FLine; // a line gathered from more than one fill
};
