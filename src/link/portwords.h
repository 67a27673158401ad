#pragma once
// Why a port will not open, and why an open one went away, in words: in the
// language of the program's own texts ("ttyUSB0: no such device" in English,
// "ttyUSB0：设备不存在" in Chinese), or in a catalogue the caller names (the
// window speaks Chinese whatever the locale). Each text stands here once.

#include "serial/portopen.h"
#include "serial/transport.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

namespace winscreen {

struct PortWords {
    Q_DECLARE_TR_FUNCTIONS(winscreen::PortWords)
};

// A text of the context above in some language; empty: the program's own.
using PortWordsLanguage = std::function<QString(const char* source)>;

QString portFaultWords(const QString& portName, const PortOpenResult& result,
                       const PortWordsLanguage& language = {});
QString portLossWords(const PortLoss& loss, const PortWordsLanguage& language = {});

// A line in one line of words, in the program's language: the transport and
// who sets the line ("tcp://host:4001: raw TCP; …").
QString lineDescriptionWords(const LineDescription& line);

} // namespace winscreen
