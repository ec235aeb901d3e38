// A file whose reads fail part-way, as on a failing disk: it hands out the
// first octets of its content, then every read fails. Its size is the whole
// content's, as a file's would be.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>

class FailingDevice : public QIODevice {
public:
    FailingDevice(const QByteArray& content, qint64 readable)
        : m_content(content), m_readable(readable) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_content.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 at = pos();
        if (at >= m_readable)
            return -1;
        const qint64 count = std::min(maxSize, m_readable - at);
        std::memcpy(data, m_content.constData() + at, std::size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_content;
    qint64 m_readable;
};
