/*
 * Cuts a device's octets into lines through one buffer. readLineView() searches the current fill
 * for LF and calls fill() when it is used up; readLine() only copies the view. A line inside one
 * fill is returned in place, a longer one is gathered in m_line.
 */
#include "platform/LineReader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

LineReader::LineReader(QIODevice& device)
    : m_device(device), m_buffer(std::make_unique<char[]>(ReadSize)),
      m_atEnd(!device.isSequential() && device.size() == 0) {}

void LineReader::fill() {
    // Octets already read are used up before the device is asked again: a read of 40000 gives
    // fills ending at 16384, 32768 and 40000.
    if (m_count < m_read) {
        m_position = m_count;
        m_count = std::min(m_count + FillSize, m_read);
        return;
    }
    const qint64 got = m_device.read(m_buffer.get(), ReadSize);
    m_read = got > 0 ? qsizetype(got) : 0;
    m_position = 0;
    m_count = std::min(FillSize, m_read);
    m_atEnd = m_count == 0;
}

QByteArray LineReader::readLine() {
    const std::string_view line = readLineView();
    return QByteArray(line.data(), qsizetype(line.size()));
}

std::string_view LineReader::readLineView() {
    bool gathering = false;
    for (;;) {
        if (m_position >= m_count)
            fill();
        // The data has ended: a last line without LF is still handed out.
        if (m_position >= m_count)
            return gathering ? std::string_view(m_line) : std::string_view();
        const char* start = m_buffer.get() + m_position;
        const std::size_t left = std::size_t(m_count - m_position);
        const char* found = static_cast<const char*>(std::memchr(start, '\n', left));
        const qsizetype end = found ? qsizetype(found - m_buffer.get()) : m_count;
        qsizetype pieceEnd = end;
        if (pieceEnd > m_position && m_buffer[pieceEnd - 1] == '\r')
            --pieceEnd;
        const std::string_view piece(start, std::size_t(pieceEnd - m_position));
        // Without an LF this lands one past m_count; fill() sets the position anew.
        m_position = end + 1;
        // Most lines lie within one fill and are handed out where they are.
        if (found && !gathering)
            return piece;
        // Copied, because the next fill may overwrite the buffer.
        if (gathering)
            m_line.append(piece);
        else
            m_line.assign(piece);
        gathering = true;
        if (found)
            return m_line;
    }
}
