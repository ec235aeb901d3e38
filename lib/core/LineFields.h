// Splitting a line of a text file into fields: runs of characters other
// than blanks, the blanks being space, tab, CR, VT and FF (C's isspace()
// without the newline that ends the line). computers.conf and /etc/ethers
// are read this way.
#pragma once

#include <QByteArrayView>
#include <QStringView>

// The next field of line from `at` on, with `at` moved past it; empty when
// only blanks are left.
QStringView nextField(QStringView line, qsizetype& at);
QByteArrayView nextField(QByteArrayView line, qsizetype& at);
