// The headers the window's and the test LAN's tests share (Qt Widgets and
// Qt Network beside Qt Core and Qt Test), parsed once for all of them.
#pragma once

#include "PrecompiledCore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QUdpSocket>
#include <QWidget>
