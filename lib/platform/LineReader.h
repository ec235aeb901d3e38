// A device's content handed out one line at a time, as the vendor lists are
// read: octets as they are, no decoding.
#pragma once

#include <QByteArray>

#include <memory>
#include <string>
#include <string_view>

class QIODevice;

class LineReader {
public:
    // Lines are cut from fills of this many octets of the device (see
    // readLine); a read takes several fills at once.
    static constexpr qsizetype FillSize = 16384;
    static constexpr qsizetype ReadSize = 4 * FillSize;

    // Reads an open device from its current position; reads nothing yet.
    explicit LineReader(QIODevice& device);

    // The next line. LF ends a line, and so does CR LF; neither is part of
    // the line. A CR that is the last octet of a fill is dropped, so a CR LF
    // split between fills ends its line too. After a final LF one more,
    // empty, line comes.
    QByteArray readLine();
    // The same without a copy: the view stays valid until the next call.
    std::string_view readLineView();
    // True once a fill found no more octets, or from the start for an empty
    // file. A failed read ends the data as the end of the file does.
    bool atEnd() const { return m_atEnd; }

private:
    void fill();

    QIODevice& m_device;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_read = 0;     // octets the last read put in the buffer
    qsizetype m_position = 0; // the next octet not yet handed out
    qsizetype m_count = 0;    // the end of the current fill
    bool m_atEnd = false;
    std::string m_line; // a line gathered from more than one fill
};
