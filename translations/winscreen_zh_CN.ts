<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>winscreen::LineTransport</name>
    <message>
        <source>serial device %1</source>
        <translation>串口设备 %1</translation>
    </message>
    <message>
        <source>%1: raw TCP; the line&apos;s speed and parity are the server&apos;s, the tool cannot set them</source>
        <translation>%1：原始 TCP，线路的速率和校验由服务器设定，本工具无法设置</translation>
    </message>
    <message>
        <source>%1: RFC 2217; the tool sets the line to %2 baud</source>
        <translation>%1：RFC 2217，由本工具把线路设为 %2 波特</translation>
    </message>
    <message>
        <source>%1: Telnet; the server refused the COM-PORT option, the line&apos;s settings are the server&apos;s</source>
        <translation>%1：Telnet，服务器拒绝了 COM-PORT 选项，线路设置由服务器决定</translation>
    </message>
    <message>
        <source>%1: RFC 2217; the server did not answer the COM-PORT option, the settings were sent anyway</source>
        <translation>%1：RFC 2217，服务器未回应 COM-PORT 选项，线路设置已照发</translation>
    </message>
</context>
<context>
    <name>winscreen::TLogWindow</name>
    <message>
        <source>Could not write the log file %1 (%2); later entries are not in the file</source>
        <translation>记录文件 %1 写入失败（%2），此后的记录未写入文件</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Test texts</source>
        <translation>信息帧</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>参数帧</translation>
    </message>
    <message>
        <source>Window-number glyphs</source>
        <translation>窗口号字模</translation>
    </message>
    <message>
        <source>Radio module</source>
        <translation>无线模块</translation>
    </message>
    <message>
        <source>Replies</source>
        <translation>回码</translation>
    </message>
    <message>
        <source>0x68 echoes</source>
        <translation>0x68回显</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>Traffic log</source>
        <translation>通讯记录</translation>
    </message>
    <message>
        <source>Sent</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>接收</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>保存…</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>类别</translation>
    </message>
    <message>
        <source>Save the traffic log</source>
        <translation>保存通讯记录</translation>
    </message>
    <message>
        <source>traffic-log.txt</source>
        <translation>通讯记录.txt</translation>
    </message>
    <message>
        <source>Text (*.txt);;CSV (*.csv)</source>
        <translation>文本 (*.txt);;CSV (*.csv)</translation>
    </message>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
</context>
<context>
    <name>winscreen::TrafficLog</name>
    <message>
        <source>upper line, stored</source>
        <translation>上行存储信息</translation>
    </message>
    <message>
        <source>upper line, temporary</source>
        <translation>上行临时信息</translation>
    </message>
    <message>
        <source>lower line, stored</source>
        <translation>下行存储信息</translation>
    </message>
    <message>
        <source>lower line, temporary</source>
        <translation>下行临时信息</translation>
    </message>
    <message>
        <source>no line</source>
        <translation>无此行</translation>
    </message>
    <message>
        <source>message %1 to %2: &quot;%3&quot;, board %4, colours %5/%6, check OK</source>
        <translation>%1，发往 %2：“%3”，单元板 %4，颜色 %5/%6，校验正确</translation>
    </message>
    <message>
        <source>message %1 to %2: check WRONG (is %3, should be %4)</source>
        <translation>%1，发往 %2：校验错误（为 %3，应为 %4）</translation>
    </message>
    <message>
        <source>message %1 to %2: length WRONG (%3 bytes, the length byte says %4)</source>
        <translation>%1，发往 %2：长度错误（%3 字节，长度字节为 %4）</translation>
    </message>
    <message>
        <source>parameters to %1: new address %2, %3 dots, window %4 in colour %5, call colours %6/%7, backgrounds %8/%9, speed %10, OE %11, data %12, latch %13, sum OK</source>
        <translation>参数，发往 %1：新地址 %2，%3 点，窗口号 %4 颜色 %5，呼叫颜色 %6/%7，背景 %8/%9，速度 %10，OE %11，数据 %12，锁存 %13，校验和正确</translation>
    </message>
    <message>
        <source>parameters to %1: sum WRONG or length WRONG (%2 bytes)</source>
        <translation>参数，发往 %1：校验和或长度错误（%2 字节）</translation>
    </message>
    <message>
        <source>radio kind 0: attention %^CTS</source>
        <translation>无线模块 0 型：联络 %^CTS</translation>
    </message>
    <message>
        <source>radio kind 0: channel %1</source>
        <translation>无线模块 0 型：信道 %1</translation>
    </message>
    <message>
        <source>radio kind 1: channel %1, sum %2</source>
        <translation>无线模块 1 型：信道 %1，校验和%2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>正确</translation>
    </message>
    <message>
        <source>WRONG</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>radio kind 2 frame: sum or form WRONG</source>
        <translation>无线模块 2 型帧：校验和或格式错误</translation>
    </message>
    <message>
        <source>query</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>answer</source>
        <translation>应答</translation>
    </message>
    <message>
        <source>setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>command %1</source>
        <translation>命令 %1</translation>
    </message>
    <message>
        <source>radio kind 2 %1: %2, sum OK</source>
        <translation>无线模块 2 型%1：%2，校验和正确</translation>
    </message>
    <message>
        <source>success: the screen at %1 is now at %2</source>
        <translation>修改成功：地址 %1 的屏现为地址 %2</translation>
    </message>
    <message>
        <source>0x68 frame (%1 bytes): echoed as %2 bytes after 100 ms</source>
        <translation>0x68 帧（%1 字节）：100 毫秒后回显 %2 字节</translation>
    </message>
    <message>
        <source>radio module reply: sum WRONG</source>
        <translation>无线模块回码：校验和错误</translation>
    </message>
    <message>
        <source>radio module reply, sum OK</source>
        <translation>无线模块回码，校验和正确</translation>
    </message>
    <message>
        <source>unknown reply (%1 bytes)</source>
        <translation>未知回码（%1 字节）</translation>
    </message>
    <message>
        <source>%1 replies: </source>
        <translation>%1 个回码：</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>glyph block: %1 glyph bytes and one more</source>
        <translation>窗口号字模数据：%1 字节字模加 1 字节</translation>
    </message>
    <message>
        <source>screen frame, command %1 unknown</source>
        <translation>屏幕帧，未知命令 %1</translation>
    </message>
    <message>
        <source>glyph header to %1: window %2 in colour %3, %4 bytes</source>
        <translation>窗口号字模，发往 %1：窗口号 %2，颜色 %3，%4 字节</translation>
    </message>
    <message>
        <source>, with the glyph block</source>
        <translation>，含字模数据</translation>
    </message>
    <message>
        <source>echo of a 0x68 frame (%1 bytes)</source>
        <translation>0x68 帧的回显（%1 字节）</translation>
    </message>
    <message>
        <source>unknown block</source>
        <translation>未知数据块</translation>
    </message>
</context>
</TS>
