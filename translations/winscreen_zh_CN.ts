<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>winscreen::FieldWords</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>“%1”不是有效的整数</translation>
    </message>
    <message>
        <source>%1 to %2, not %3</source>
        <translation>应为 %1 到 %2，而不是 %3</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>为空</translation>
    </message>
    <message>
        <source>a digit %1 to %2 (or &quot;%1%3...&quot;), not &apos;%4&apos;</source>
        <translation>应为数字 %1 到 %2（或“%1%3...”），而不是“%4”</translation>
    </message>
    <message>
        <source>dual or full, not &apos;%1&apos;</source>
        <translation>应为 dual 或 full，而不是“%1”</translation>
    </message>
    <message>
        <source>the screens&apos; code page (GBK) has no &apos;%1&apos;</source>
        <translation>屏的字符集（GBK）中没有“%1”</translation>
    </message>
    <message>
        <source>too long for a frame: %1 data bytes, at most %2</source>
        <translation>超出一帧的长度：%1 个数据字节，最多 %2 个</translation>
    </message>
    <message>
        <source>%1 holds %2 values, the glyph needs %3</source>
        <translation>%1 只有 %2 个数值，字模需要 %3 个</translation>
    </message>
    <message>
        <source>no glyph file %1 in %2</source>
        <translation>%2 中没有字模文件 %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>a control character (%1) at character %2: a screen cannot show it</source>
        <translation>第 %2 个字符是控制字符（%1）：屏无法显示</translation>
    </message>
    <message>
        <source>too long for a frame: %1 characters, a frame holds at most %2 data bytes</source>
        <translation>太长，一帧放不下：%1 个字符，一帧最多 %2 个数据字节</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not one of this column&apos;s items (%2)</source>
        <translation>“%1”不是这一列的选项（%2）</translation>
    </message>
</context>
<context>
    <name>winscreen::FileWords</name>
    <message>
        <source>larger than %1 bytes</source>
        <translation>大于 %1 字节</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>cannot read the old contents</source>
        <translation>无法读取原有内容</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>是 FIFO</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>是设备</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>是套接字</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>是文件夹</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>没有文件名</translation>
    </message>
    <message>
        <source>%1, not a regular file</source>
        <translation>%1，不是普通文件</translation>
    </message>
    <message>
        <source>nothing written</source>
        <translation>什么也没有写入</translation>
    </message>
    <message>
        <source>the old file could not be kept as %1 (%2)</source>
        <translation>原来的文件无法留作 %1（%2）</translation>
    </message>
    <message>
        <source>%1 backups beside it already: remove the old ones</source>
        <translation>旁边已有 %1 个备份：请删掉旧的</translation>
    </message>
    <message>
        <source>the file is read-only (mode %1): make it writable first, or keep the changes in another copy</source>
        <translation>文件是只读的（权限 %1）：请先改为可写，或把修改存到另一份</translation>
    </message>
    <message>
        <source>the file was changed by another program since it was opened</source>
        <translation>文件打开之后已被别的程序改过</translation>
    </message>
    <message>
        <source>; nothing was written</source>
        <translation>；什么都没有写</translation>
    </message>
    <message>
        <source>another program saved the file at the moment of the save: its file is kept, nothing was written</source>
        <translation>保存的同时别的程序保存了文件：保留那个程序的文件，什么都没有写</translation>
    </message>
    <message>
        <source>someone</source>
        <translation>有人</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%2 上的 %1</translation>
    </message>
    <message>
        <source>the file is read-only: make it writable first, or keep the changes in another copy</source>
        <translation>文件是只读的：请先改为可写，或把修改存到另一份</translation>
    </message>
    <message>
        <source>there is a file of that name already</source>
        <translation>已经有同名的文件</translation>
    </message>
</context>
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
        <source>%1: Telnet; the server refused the COM-PORT option, the line&apos;s settings are the server&apos;s</source>
        <translation>%1：Telnet，服务器拒绝了 COM-PORT 选项，线路设置由服务器决定</translation>
    </message>
    <message>
        <source>%1: RFC 2217; the server did not answer the COM-PORT option, the settings were sent anyway</source>
        <translation>%1：RFC 2217，服务器未回应 COM-PORT 选项，线路设置已照发</translation>
    </message>
    <message>
        <source>%1: RFC 2217; the server set %2</source>
        <translation>%1：RFC 2217，服务器已设为 %2</translation>
    </message>
    <message>
        <source>%1: RFC 2217; the tool asked for %2 baud, the server did not confirm it</source>
        <translation>%1：RFC 2217，本工具要求 %2 波特，服务器未确认</translation>
    </message>
</context>
<context>
    <name>winscreen::PortWords</name>
    <message>
        <source>the device was removed</source>
        <translation>设备已移除</translation>
    </message>
    <message>
        <source>a read failed, the line hung up</source>
        <translation>读取失败，线路已挂断</translation>
    </message>
    <message>
        <source>a write failed</source>
        <translation>写入失败</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>服务器断开连接</translation>
    </message>
    <message>
        <source>network error (%1)</source>
        <translation>网络错误（%1）</translation>
    </message>
    <message>
        <source>the device is not available</source>
        <translation>设备不可用</translation>
    </message>
    <message>
        <source>%1: no such device</source>
        <translation>%1：设备不存在</translation>
    </message>
    <message>
        <source>%1: in use by another program</source>
        <translation>%1：已被其他程序占用</translation>
    </message>
    <message>
        <source>%1: no permission; add the user to the dialout group</source>
        <translation>%1：无权限，请把用户加入dialout组</translation>
    </message>
    <message>
        <source>%1: connection refused</source>
        <translation>%1：连接被拒绝</translation>
    </message>
    <message>
        <source>%1: network unreachable</source>
        <translation>%1：网络不可达</translation>
    </message>
    <message>
        <source>%1: connection timed out</source>
        <translation>%1：连接超时</translation>
    </message>
    <message>
        <source>%1: the address must be HOST:PORT</source>
        <translation>%1：地址应为 主机:端口</translation>
    </message>
    <message>
        <source>%1: cannot open (%2)</source>
        <translation>%1：无法打开（%2）</translation>
    </message>
    <message>
        <source>%1, saying &quot;%2&quot;; another client may hold the line</source>
        <translation>%1：“%2”，可能另有客户端占用该线路</translation>
    </message>
    <message>
        <source>the server reset the connection</source>
        <translation>服务器重置了连接</translation>
    </message>
    <message>
        <source>%1: no such host</source>
        <translation>%1：找不到主机</translation>
    </message>
    <message>
        <source>%1: timed out looking up %2</source>
        <translation>%1：查找主机 %2 超时</translation>
    </message>
    <message>
        <source>%1: the open was interrupted</source>
        <translation>%1：打开被中断</translation>
    </message>
    <message>
        <source>%1: cannot open (the server closed the connection at once; another client may hold the line)</source>
        <translation>%1：无法打开（服务器连接后立即断开，可能另有客户端占用该线路）</translation>
    </message>
    <message>
        <source>%1: network serial servers cannot be reached from this build</source>
        <translation>%1：此版本无法连接网络串口服务器</translation>
    </message>
    <message>
        <source>%1: a stale lock: %2 names process %3, which no longer runs, and this user may not remove it (remove the file, or ask its owner)</source>
        <translation>%1：锁文件已失效：%2 记录的进程 %3 已不在运行，当前用户无权删除它（请删除该文件，或请其所有者删除）</translation>
    </message>
</context>
<context>
    <name>winscreen::QtOptions</name>
    <message>
        <source>The platform plugin: xcb, wayland, offscreen …</source>
        <translation>平台插件：xcb、wayland、offscreen 等</translation>
    </message>
    <message>
        <source>The X display (instead of DISPLAY).</source>
        <translation>X 显示（代替 DISPLAY）。</translation>
    </message>
    <message>
        <source>The widget style (Fusion by default, or QT_STYLE_OVERRIDE).</source>
        <translation>控件风格（默认 Fusion，或 QT_STYLE_OVERRIDE）。</translation>
    </message>
    <message>
        <source>A style sheet for the application.</source>
        <translation>程序的样式表。</translation>
    </message>
    <message>
        <source>The platform theme (qt6ct, gtk3 …).</source>
        <translation>平台主题（qt6ct、gtk3 等）。</translation>
    </message>
    <message>
        <source>Lay the window out from right to left.</source>
        <translation>窗口从右向左排列。</translation>
    </message>
    <message>
        <source>The first window&apos;s geometry, e.g. 800x600+10+10.</source>
        <translation>第一个窗口的位置和大小，例如 800x600+10+10。</translation>
    </message>
    <message>
        <source>The first window&apos;s title.</source>
        <translation>第一个窗口的标题。</translation>
    </message>
    <message>
        <source>The default window icon.</source>
        <translation>默认的窗口图标。</translation>
    </message>
    <message>
        <source>The session to restore.</source>
        <translation>要恢复的会话。</translation>
    </message>
    <message>
        <source>An extra plugin to load.</source>
        <translation>额外加载的插件。</translation>
    </message>
    <message>
        <source>Where platform plugins are found.</source>
        <translation>平台插件所在的文件夹。</translation>
    </message>
    <message>
        <source>
Qt&apos;s options, taken as every Qt program takes them:
</source>
        <translation>
Qt 的选项，与每个 Qt 程序一样：
</translation>
    </message>
    <message>
        <source>no display: DISPLAY is not set (for no window at all: -platform offscreen)</source>
        <translation>没有显示：未设置 DISPLAY（完全不要窗口时：-platform offscreen）</translation>
    </message>
    <message>
        <source>no display: WAYLAND_DISPLAY is not set (for no window at all: -platform offscreen)</source>
        <translation>没有显示：未设置 WAYLAND_DISPLAY（完全不要窗口时：-platform offscreen）</translation>
    </message>
    <message>
        <source>no display: the X display &apos;%1&apos; does not answer (for no window at all: -platform offscreen)</source>
        <translation>没有显示：X 显示“%1”没有应答（完全不要窗口时：-platform offscreen）</translation>
    </message>
</context>
<context>
    <name>winscreen::SessionWords</name>
    <message>
        <source>interrupted (SIGINT)</source>
        <translation>被中断（SIGINT）</translation>
    </message>
    <message>
        <source>interrupted (SIGTERM)</source>
        <translation>被中断（SIGTERM）</translation>
    </message>
    <message>
        <source>interrupted (signal %1)</source>
        <translation>被中断（信号 %1）</translation>
    </message>
    <message>
        <source>stopped by the operator</source>
        <translation>操作员已停止</translation>
    </message>
    <message>
        <source>--log: cannot write %1: %2</source>
        <translation>--log：无法写入 %1：%2</translation>
    </message>
    <message>
        <source>%1 received bytes dropped: they came faster than they could be taken</source>
        <translation>丢弃了 %1 个收到的字节：来得比处理得快</translation>
    </message>
    <message>
        <source>no port given (or --dry-run)</source>
        <translation>没有指定串口（或用 --dry-run）</translation>
    </message>
    <message>
        <source>%1 bytes came at once on connecting (what the server&apos;s line held): dropped</source>
        <translation>连接时立即收到 %1 个字节（服务器线路上留存的数据）：已丢弃</translation>
    </message>
    <message>
        <source>%1 bytes came before anything was sent (a server replaying what its line held): not taken as an answer</source>
        <translation>%1 个字节在发送任何数据之前到达（服务器重放了线路上留存的数据）：不作为应答</translation>
    </message>
    <message>
        <source>%1 bytes came before the frame awaited: not taken as its answer</source>
        <translation>%1 个字节在所等待的帧之前到达：不作为它的应答</translation>
    </message>
    <message>
        <source>port %1 lost: %2</source>
        <translation>串口 %1 断开：%2</translation>
    </message>
    <message>
        <source>%1 bytes still queued after %2 s: the server takes nothing</source>
        <translation>%2 秒后仍有 %1 个字节在排队：服务器不接收数据</translation>
    </message>
    <message>
        <source>%1 bytes still queued after %2 s: the line takes nothing</source>
        <translation>%2 秒后仍有 %1 个字节在排队：线路不接收数据</translation>
    </message>
    <message>
        <source>closed: %1 bytes never left</source>
        <translation>已关闭：%1 个字节未能发出</translation>
    </message>
    <message>
        <source>closed: %1; what it had not read is lost</source>
        <translation>已关闭：%1；它未读取的数据已丢失</translation>
    </message>
    <message>
        <source>a success reply naming %1 is not this change&apos;s answer (%2 awaited): ignored</source>
        <translation>指明地址 %1 的修改成功应答不是本次修改的应答（等待的是 %2）：已忽略</translation>
    </message>
    <message>
        <source>parameters for %1 -&gt; %2: %3</source>
        <translation>参数 %1 -&gt; %2：%3</translation>
    </message>
    <message>
        <source>parameters, try %1 of %2, to %3 (the new address: a screen there already is changed too), waiting %4 ms</source>
        <translation>参数，第 %1 次尝试（共 %2 次），发往新地址 %3（那里已有的屏也会被改），等待 %4 毫秒</translation>
    </message>
    <message>
        <source>parameters, try %1 of %2, to %3, waiting %4 ms</source>
        <translation>参数，第 %1 次尝试（共 %2 次），发往 %3，等待 %4 毫秒</translation>
    </message>
    <message>
        <source>a success reply naming %1 holds the start of another reply (cut short): not taken</source>
        <translation>一个指明 %1 的成功应答里含有另一个应答的开头（应答不完整）：不采用</translation>
    </message>
    <message>
        <source>answered at try %1, %2 ms</source>
        <translation>第 %1 次尝试得到应答，%2 毫秒</translation>
    </message>
    <message>
        <source>no confirmation in %1 tries, %2 ms</source>
        <translation>%1 次尝试都没有确认，%2 毫秒</translation>
    </message>
    <message>
        <source>a screen at %1 answered (it may be another screen): try %2, %3 ms</source>
        <translation>新地址 %1 有屏应答（可能是另一块屏）：第 %2 次尝试，%3 毫秒</translation>
    </message>
    <message>
        <source>port lost at try %1, %2 ms</source>
        <translation>第 %1 次尝试时串口断开，%2 毫秒</translation>
    </message>
    <message>
        <source>interrupted at try %1, %2 ms</source>
        <translation>第 %1 次尝试时被中断，%2 毫秒</translation>
    </message>
</context>
<context>
    <name>winscreen::SystemWords</name>
    <message>
        <source>No such file or directory</source>
        <translation>没有那个文件或目录</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>权限不够</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>不允许的操作</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>只读文件系统</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>设备上没有空间</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>超出磁盘配额</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>是一个目录</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>不是目录</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>文件已存在</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>输入/输出错误</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>没有那个设备或地址</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>没有那个设备</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>设备或资源忙</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>文件名过长</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>符号链接的层数过多</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>文件过大</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>打开的文件过多</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>拒绝连接</translation>
    </message>
    <message>
        <source>Connection reset by peer</source>
        <translation>连接被对方重置</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>连接超时</translation>
    </message>
    <message>
        <source>No route to host</source>
        <translation>没有到主机的路由</translation>
    </message>
    <message>
        <source>Network is unreachable</source>
        <translation>网络不可达</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>断开的管道</translation>
    </message>
</context>
<context>
    <name>winscreen::TForm1</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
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
    <name>winscreen::TrafficDecoder</name>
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
    <message>
        <source>success: now at %1</source>
        <translation>修改成功：现为地址 %1</translation>
    </message>
    <message>
        <source>success reply cut short (%1 of %2 bytes)</source>
        <translation>修改成功应答不完整（%1/%2 字节）</translation>
    </message>
    <message>
        <source>; </source>
        <translation>；</translation>
    </message>
</context>
<context>
    <name>winscreen::TrafficLog</name>
    <message>
        <source>%1 received bytes dropped: they came faster than the window could take them</source>
        <translation>丢弃了 %1 个收到的字节：来得比窗口处理得快</translation>
    </message>
    <message>
        <source>closed: %1 bytes never left</source>
        <translation>已关闭：%1 个字节未能发出</translation>
    </message>
    <message>
        <source>closed: %1; what it had not read is lost</source>
        <translation>已关闭：%1；它未读取的数据已丢失</translation>
    </message>
</context>
<context>
    <name>winscreen::Window</name>
    <message>
        <source>Append every block written and received, decoded, to FILE.</source>
        <translation>把发送和收到的每一块数据连同解读追加到文件 FILE。</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1: unexpected &apos;%2&apos;</source>
        <translation>%1：多余的参数“%2”</translation>
    </message>
    <message>
        <source>%1: --log: cannot write %2: %3</source>
        <translation>%1：--log：无法写入 %2：%3</translation>
    </message>
    <message>
        <source>Ctrl+H opens the hall window (现场批量设置): a whole site from a sheet, with progress.</source>
        <translation>Ctrl+H 打开“现场批量设置”：按表格设置整个现场，显示进度。</translation>
    </message>
    <message>
        <source>Open the hall window (现场批量设置) with this site sheet (.csv, .txt, .xlsx or .ods).</source>
        <translation>用这个现场表格（.csv、.txt、.xlsx 或 .ods）打开“现场批量设置”窗口。</translation>
    </message>
    <message>
        <source>Keep the hall window&apos;s runs in this record (default ~/.local/share/winscreen/record.sqlite).</source>
        <translation>把现场批量设置的运行记入这个记录文件（默认 ~/.local/share/winscreen/record.sqlite）。</translation>
    </message>
    <message>
        <source>双行屏测试: set up and test two-line LED window screens.
Keys: Return or Enter clicks the focused button; Ctrl+L opens the traffic log (通讯记录); Escape closes the on-screen keyboard, the traffic log and the hall window.</source>
        <translation>双行屏测试：双行 LED 窗口屏的设置与测试。
按键：回车键（含小键盘的 Enter）按下有焦点的按钮；Ctrl+L 打开通讯记录；Esc 关闭屏幕键盘、通讯记录和现场批量设置窗口。</translation>
    </message>
</context>
<context>
    <name>winscreen::WorkbookEditWords</name>
    <message>
        <source>the sheet cannot be written again: %1</source>
        <translation>表格不能写回：%1</translation>
    </message>
    <message>
        <source>cell %1 holds a formula other cells share: change it in the spreadsheet</source>
        <translation>格 %1 里是别的格共用的公式：请在电子表格里修改</translation>
    </message>
    <message>
        <source>cell %1%2 lies under a merged cell: change it in the spreadsheet</source>
        <translation>格 %1%2 在合并的格下面：请在电子表格里修改</translation>
    </message>
    <message>
        <source>cell %1%2 holds a control character, which a workbook cannot keep</source>
        <translation>格 %1%2 里有控制字符，工作簿存不了</translation>
    </message>
</context>
<context>
    <name>winscreen::XlsxWords</name>
    <message>
        <source>the workbook has no %1</source>
        <translation>工作簿里没有 %1</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB</source>
        <translation>%1 大于 %2 MiB</translation>
    </message>
    <message>
        <source>%1 cannot be unpacked</source>
        <translation>%1 无法解压</translation>
    </message>
    <message>
        <source>not a workbook (.xlsx): not a zip archive</source>
        <translation>不是工作簿（.xlsx）：不是 zip 压缩包</translation>
    </message>
    <message>
        <source>the workbook has no sheet</source>
        <translation>工作簿里没有工作表</translation>
    </message>
    <message>
        <source>the workbook has no sheet &apos;%1&apos; (it has: %2)</source>
        <translation>工作簿里没有工作表“%1”（有：%2）</translation>
    </message>
    <message>
        <source>the workbook does not say where sheet &apos;%1&apos; is</source>
        <translation>工作簿没有说明工作表“%1”在哪里</translation>
    </message>
    <message>
        <source>more than %1 rows</source>
        <translation>超过 %1 行</translation>
    </message>
    <message>
        <source>a cell out of place (%1)</source>
        <translation>单元格位置不对（%1）</translation>
    </message>
    <message>
        <source>a formula, not a value: type the value itself</source>
        <translation>是公式，不是数值：请直接输入数值</translation>
    </message>
    <message>
        <source>cell %1%2 names a text the workbook does not have</source>
        <translation>单元格 %1%2 引用了工作簿里没有的文字</translation>
    </message>
    <message>
        <source>an error value (%1)</source>
        <translation>是错误值（%1）</translation>
    </message>
    <message>
        <source>a date or time, not a number or text: format the column as text</source>
        <translation>是日期或时间，不是数字或文字：请把该列设为文本格式</translation>
    </message>
    <message>
        <source>more than %1 columns</source>
        <translation>超过 %1 列</translation>
    </message>
    <message>
        <source>the workbook could not be packed</source>
        <translation>无法打包工作簿</translation>
    </message>
    <message>
        <source>a document type declaration (DTD), which no workbook has</source>
        <translation>含有文档类型声明（DTD），工作簿不会有这种内容</translation>
    </message>
    <message>
        <source>an entity reference (&amp;%1;), which no workbook has</source>
        <translation>含有实体引用（&amp;%1;），工作簿不会有这种内容</translation>
    </message>
    <message>
        <source>elements nested deeper than %1</source>
        <translation>元素嵌套超过 %1 层</translation>
    </message>
    <message>
        <source>%1 is not a workbook&apos;s XML: %2 (line %3)</source>
        <translation>%1 不是工作簿的 XML：%2（第 %3 行）</translation>
    </message>
    <message>
        <source>not a workbook (.xlsx): its zip directory cannot be read</source>
        <translation>不是工作簿（.xlsx）：无法读取其 zip 目录</translation>
    </message>
    <message>
        <source>more than %1 parts in the archive</source>
        <translation>压缩包中的部件超过 %1 个</translation>
    </message>
    <message>
        <source>an encrypted workbook: save it as .xlsx without a password</source>
        <translation>工作簿已加密：请不设密码另存为 .xlsx</translation>
    </message>
    <message>
        <source>the archive holds %1 twice</source>
        <translation>压缩包中 %1 出现了两次</translation>
    </message>
    <message>
        <source>longer than %1 characters</source>
        <translation>超过 %1 个字符</translation>
    </message>
    <message>
        <source>row %1 comes twice, or out of order</source>
        <translation>第 %1 行出现两次或顺序错乱</translation>
    </message>
    <message>
        <source>cell %1%2 comes twice, or out of order</source>
        <translation>单元格 %1%2 出现两次或顺序错乱</translation>
    </message>
    <message>
        <source>TRUE or FALSE, not a number or text: type the value itself</source>
        <translation>是 TRUE 或 FALSE，不是数字或文字：请直接输入数值</translation>
    </message>
    <message>
        <source>an OpenDocument file that is no spreadsheet: save the sheet as .xlsx or CSV</source>
        <translation>这是 OpenDocument 文件，但不是电子表格：请把表格另存为 .xlsx 或 CSV</translation>
    </message>
    <message>
        <source>part of an array formula&apos;s result, not a value: type the values themselves</source>
        <translation>是数组公式结果的一部分，不是值：请直接输入值</translation>
    </message>
    <message>
        <source>under a merged cell, hidden: change it in the spreadsheet</source>
        <translation>在合并的单元格下面，看不见：请在电子表格里修改</translation>
    </message>
</context>
<context>
    <name>winscreen::ctl::Ctl</name>
    <message>
        <source>--line: upper-stored, upper-temporary, lower-stored or lower-call, not &apos;%1&apos;</source>
        <translation>--line：应为 upper-stored、upper-temporary、lower-stored 或 lower-call，而不是“%1”</translation>
    </message>
    <message>
        <source>Sends a test text to one line of a screen (commands A2-A5), as &quot;发送测试数据&quot; does. In a lower-call text &quot;@X&quot; becomes the call number (A001 for 1).</source>
        <translation>向屏的一行发送测试数据（命令 A2-A5），与“发送测试数据”相同。下行呼叫内容中的“@X”换成呼叫号（1 为 A001）。</translation>
    </message>
    <message>
        <source>The screen&apos;s address (default 254).</source>
        <translation>屏地址（默认 254）。</translation>
    </message>
    <message>
        <source>upper-stored, upper-temporary, lower-stored or lower-call.</source>
        <translation>upper-stored（上行存储）、upper-temporary（上行临时）、lower-stored（下行存储）或 lower-call（下行呼叫）。</translation>
    </message>
    <message>
        <source>The text.</source>
        <translation>内容。</translation>
    </message>
    <message>
        <source>Colour of Chinese characters, 1-7 or &quot;3=红绿&quot; (default 1).</source>
        <translation>汉字颜色，1-7 或“3=红绿”（默认 1）。</translation>
    </message>
    <message>
        <source>Colour of other characters (default 1).</source>
        <translation>字符颜色（默认 1）。</translation>
    </message>
    <message>
        <source>Window number at the head: 0 none, 1 16 dots, 2 24, 3 32 round, 4 32 square (default 0).</source>
        <translation>行首的窗口号：0 无，1 16 点，2 24 点，3 32 点圆形，4 32 点方形（默认 0）。</translation>
    </message>
    <message>
        <source>The screen&apos;s length in dots (default 128).</source>
        <translation>屏长，单位为点（默认 128）。</translation>
    </message>
    <message>
        <source>dual (default) or full colour.</source>
        <translation>dual（双色，默认）或 full（全彩）。</translation>
    </message>
    <message>
        <source>Centre the text (default: left).</source>
        <translation>内容居中（默认靠左）。</translation>
    </message>
    <message>
        <source>The call number for &quot;@X&quot; (default 1).</source>
        <translation>“@X”的呼叫号（默认 1）。</translation>
    </message>
    <message>
        <source>--line is required</source>
        <translation>缺少 --line</translation>
    </message>
    <message>
        <source>--text is required</source>
        <translation>缺少 --text</translation>
    </message>
    <message>
        <source>Gives a screen new parameters (the 17-byte frame of &quot;修改参数&quot;) and waits for its success reply. Exit status 0 when the screen confirmed the new address, 3 when no try was confirmed, 4 when the port went away, 130 or 143 when interrupted.</source>
        <translation>给屏设置新参数（“修改参数”的 17 字节帧），并等待修改成功的应答。退出码：屏确认了新地址为 0，每次尝试都未确认为 3，串口断开为 4，被中断为 130 或 143。</translation>
    </message>
    <message>
        <source>The screen&apos;s present address (default 1).</source>
        <translation>屏的当前地址（默认 1）。</translation>
    </message>
    <message>
        <source>Its new address (default 2).</source>
        <translation>新地址（默认 2）。</translation>
    </message>
    <message>
        <source>Length in dots (default 128).</source>
        <translation>屏长，单位为点（默认 128）。</translation>
    </message>
    <message>
        <source>Scroll speed (default 1).</source>
        <translation>移动速度（默认 1）。</translation>
    </message>
    <message>
        <source>Window number (default 0).</source>
        <translation>窗口号（默认 0）。</translation>
    </message>
    <message>
        <source>Colour of the window number (default 1).</source>
        <translation>窗口号颜色（默认 1）。</translation>
    </message>
    <message>
        <source>Call texts, Chinese characters (default 1).</source>
        <translation>呼叫内容颜色（汉字，默认 1）。</translation>
    </message>
    <message>
        <source>Call texts, other characters (default 1).</source>
        <translation>呼叫内容颜色（字符，默认 1）。</translation>
    </message>
    <message>
        <source>Background of the window number (default 0).</source>
        <translation>背景显示颜色（窗口，默认 0）。</translation>
    </message>
    <message>
        <source>Background of the texts (default 0).</source>
        <translation>背景显示颜色（内容，默认 0）。</translation>
    </message>
    <message>
        <source>OE polarity (&quot;OE极性&quot;).</source>
        <translation>OE极性。</translation>
    </message>
    <message>
        <source>Data polarity (&quot;数据±&quot;).</source>
        <translation>数据±。</translation>
    </message>
    <message>
        <source>Latch (&quot;锁存&quot;).</source>
        <translation>锁存。</translation>
    </message>
    <message>
        <source>confirmed: the screen at %1 is now at %2 (%3)</source>
        <translation>已确认：地址 %1 的屏现在是地址 %2（%3）</translation>
    </message>
    <message>
        <source>winscreenctl set: no confirmation from the screen at %1 (or at %2): %3</source>
        <translation>winscreenctl set：地址 %1（或 %2）的屏没有确认：%3</translation>
    </message>
    <message>
        <source>winscreenctl set: %1; the screen at %2 did not confirm %3</source>
        <translation>winscreenctl set：%1；地址 %2 的屏没有确认新地址 %3</translation>
    </message>
    <message>
        <source>Uploads a window-number glyph from the glyph folder, as &quot;发送窗口数据&quot; does.</source>
        <translation>从字模文件夹上传窗口号字模，与“发送窗口数据”相同。</translation>
    </message>
    <message>
        <source>The screen&apos;s address (default 1).</source>
        <translation>屏地址（默认 1）。</translation>
    </message>
    <message>
        <source>The window number, as the file is named.</source>
        <translation>窗口号，与文件名中的相同。</translation>
    </message>
    <message>
        <source>0 16 dots, 1 24 dots, 2 32 round (default), 3 32 square.</source>
        <translation>0 16 点，1 24 点，2 32 点圆形（默认），3 32 点方形。</translation>
    </message>
    <message>
        <source>Colour of the number (default 1).</source>
        <translation>窗口号颜色（默认 1）。</translation>
    </message>
    <message>
        <source>--window is required</source>
        <translation>缺少 --window</translation>
    </message>
    <message>
        <source>--window: window number 0 needs no glyph</source>
        <translation>--window：窗口号 0 不需要字模</translation>
    </message>
    <message>
        <source>The module&apos;s kind: 0, 1 or 2.</source>
        <translation>模块型号：0、1 或 2。</translation>
    </message>
    <message>
        <source>Kinds 0 and 1: the channel, 1-9 or &quot;5-信道&quot; (default 1).</source>
        <translation>0 型和 1 型：信道，1-9 或“5-信道”（默认 1）。</translation>
    </message>
    <message>
        <source>Kind 2: the setting digit (default 1).</source>
        <translation>2 型：设置数字（默认 1）。</translation>
    </message>
    <message>
        <source>Kind 2: the three masks of the answer (default 0,0,0).</source>
        <translation>2 型：应答的三个掩码（默认 0,0,0）。</translation>
    </message>
    <message>
        <source>--kind: 0, 1 or 2, not &apos;%1&apos;</source>
        <translation>--kind：应为 0、1 或 2，而不是“%1”</translation>
    </message>
    <message>
        <source>--port: no port given (or --dry-run)</source>
        <translation>--port：没有指定串口（或用 --dry-run）</translation>
    </message>
    <message>
        <source>--port: %1</source>
        <translation>--port：%1</translation>
    </message>
    <message>
        <source>winscreenctl radio: the module did not answer</source>
        <translation>winscreenctl radio：无线模块没有应答</translation>
    </message>
    <message>
        <source>winscreenctl radio: the module&apos;s answer is incomplete: %1</source>
        <translation>winscreenctl radio：无线模块应答不完整：%1</translation>
    </message>
    <message>
        <source>Writes the window-number glyph files that &quot;发送窗口数据&quot; uploads: for each number and kind, W16-&lt;n&gt;.Txt (kind 0, 16 x 16 dots), W24-&lt;n&gt;.Txt (kind 1, 24 x 24), W32-&lt;n&gt;Y.Txt (kind 2, 32 x 32, the number in a circle) or W32-&lt;n&gt;F.Txt (kind 3, 32 x 32 in a square frame). Digits come from the Terminus bitmap font (xfonts-terminus); an existing file is kept unless --force is given.</source>
        <translation>生成“发送窗口数据”上传的窗口号字模文件：每个窗口号和类型一个，W16-&lt;n&gt;.Txt（0 型，16 x 16 点）、W24-&lt;n&gt;.Txt（1 型，24 x 24）、W32-&lt;n&gt;Y.Txt（2 型，32 x 32，数字在圆圈中）或 W32-&lt;n&gt;F.Txt（3 型，32 x 32，方框）。数字取自 Terminus 点阵字体（xfonts-terminus）；已有的文件保留，除非给出 --force。</translation>
    </message>
    <message>
        <source>The folder to write into (made when missing), e.g. WinNoPic.</source>
        <translation>写入的文件夹（不存在时创建），例如 WinNoPic。</translation>
    </message>
    <message>
        <source>The first window number, 0-255 (default 1).</source>
        <translation>第一个窗口号，0-255（默认 1）。</translation>
    </message>
    <message>
        <source>The last window number, 0-255 (default 150).</source>
        <translation>最后一个窗口号，0-255（默认 150）。</translation>
    </message>
    <message>
        <source>The glyph kinds, a comma list of 0-3 (default 0,1,2,3).</source>
        <translation>字模类型，用逗号分隔的 0-3（默认 0,1,2,3）。</translation>
    </message>
    <message>
        <source>How the screens take a glyph&apos;s bytes: rows-msb (default), rows-lsb, columns-msb or columns-lsb.</source>
        <translation>屏读取字模字节的方式：rows-msb（默认）、rows-lsb、columns-msb 或 columns-lsb。</translation>
    </message>
    <message>
        <source>Also draw every glyph into this PNG, to check them by eye.</source>
        <translation>同时把所有字模画到这个 PNG 中，便于目视检查。</translation>
    </message>
    <message>
        <source>Overwrite files that exist.</source>
        <translation>覆盖已有的文件。</translation>
    </message>
    <message>
        <source>Where the PCF fonts are (default %1).</source>
        <translation>PCF 字体所在的文件夹（默认 %1）。</translation>
    </message>
    <message>
        <source>--out DIR is required</source>
        <translation>缺少 --out 文件夹</translation>
    </message>
    <message>
        <source>--out: empty; name a folder, e.g. WinNoPic</source>
        <translation>--out：为空；请指定文件夹，例如 WinNoPic</translation>
    </message>
    <message>
        <source>--from must be a window number from 0 to 255, not &apos;%1&apos;</source>
        <translation>--from 应为 0 到 255 的窗口号，而不是“%1”</translation>
    </message>
    <message>
        <source>--to must be a window number from 0 to 255, not &apos;%1&apos;</source>
        <translation>--to 应为 0 到 255 的窗口号，而不是“%1”</translation>
    </message>
    <message>
        <source>--from %1 is past --to %2</source>
        <translation>--from %1 大于 --to %2</translation>
    </message>
    <message>
        <source>--kinds takes 0, 1, 2 and 3 separated by commas, not &apos;%1&apos;</source>
        <translation>--kinds 应为用逗号分隔的 0、1、2 和 3，而不是“%1”</translation>
    </message>
    <message>
        <source>--layout takes rows-msb, rows-lsb, columns-msb or columns-lsb, not &apos;%1&apos;</source>
        <translation>--layout 应为 rows-msb、rows-lsb、columns-msb 或 columns-lsb，而不是“%1”</translation>
    </message>
    <message>
        <source>%1 is there and is not a folder</source>
        <translation>%1 已存在且不是文件夹</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>kind %1: wrote %2 files before the failure</source>
        <translation>%1 型：出错前写了 %2 个文件</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>kind %1 (%2): wrote %3 files</source>
        <translation>%1 型（%2）：写了 %3 个文件</translation>
    </message>
    <message>
        <source>kind %1 (%2): wrote %3 files, kept %4 that were there (--force overwrites): %5</source>
        <translation>%1 型（%2）：写了 %3 个文件，保留了 %4 个已有的文件（--force 可覆盖）：%5</translation>
    </message>
    <message>
        <source>%1 glyph files written and %2 kept in %3, layout %4</source>
        <translation>在 %3 中写了 %1 个字模文件，保留了 %2 个，排列 %4</translation>
    </message>
    <message>
        <source>cannot draw the contact sheet</source>
        <translation>无法画出字模总览图</translation>
    </message>
    <message>
        <source>contact sheet: %1</source>
        <translation>字模总览图：%1</translation>
    </message>
    <message>
        <source>list the serial ports</source>
        <translation>列出串口</translation>
    </message>
    <message>
        <source>send a test text to one line of a screen</source>
        <translation>向屏的一行发送测试数据</translation>
    </message>
    <message>
        <source>give a screen new parameters and wait for its confirmation</source>
        <translation>给屏设置新参数并等待确认</translation>
    </message>
    <message>
        <source>upload a window-number glyph to a screen</source>
        <translation>向屏上传窗口号字模</translation>
    </message>
    <message>
        <source>program the radio module on the port</source>
        <translation>设置串口上的无线模块</translation>
    </message>
    <message>
        <source>write the window-number glyph files that &quot;发送窗口数据&quot; uploads</source>
        <translation>生成“发送窗口数据”上传的窗口号字模文件</translation>
    </message>
    <message>
        <source>Usage: winscreenctl &lt;command&gt; [options]

Commands:
</source>
        <translation>用法：winscreenctl &lt;命令&gt; [选项]

命令：
</translation>
    </message>
    <message>
        <source>
&apos;winscreenctl &lt;command&gt; --help&apos; tells a command&apos;s options.

Exit status: 0 done; 1 the line or a file failed; 2 bad input, nothing written;
3 the screen or module did not confirm; 4 the port went away; 130, 143
interrupted by SIGINT, SIGTERM.
</source>
        <translation>
“winscreenctl &lt;命令&gt; --help”列出命令的选项。

退出码：0 完成；1 线路或文件出错；2 输入有误，什么也没有发送；
3 屏或模块没有确认；4 串口断开；130、143
被 SIGINT、SIGTERM 中断。
</translation>
    </message>
    <message>
        <source>winscreenctl: cannot write to standard output: %1</source>
        <translation>winscreenctl：无法写入标准输出：%1</translation>
    </message>
    <message>
        <source>winscreenctl: no command &apos;%1&apos;</source>
        <translation>winscreenctl：没有命令“%1”</translation>
    </message>
    <message>
        <source>--%1: three numbers separated by commas, not &apos;%2&apos;</source>
        <translation>--%1：应为用逗号分隔的三个数，而不是“%2”</translation>
    </message>
    <message>
        <source>The port: a serial device&apos;s name (ttyUSB0) or path, or a network serial server, tcp://HOST:PORT (raw) or rfc2217://HOST:PORT.</source>
        <translation>串口：串口设备的名称（ttyUSB0）或路径，或网络串口服务器，tcp://主机:端口（原始 TCP）或 rfc2217://主机:端口。</translation>
    </message>
    <message>
        <source>Append every block written and received, decoded, to FILE.</source>
        <translation>把发送和收到的每一块数据连同解读追加到文件 FILE。</translation>
    </message>
    <message>
        <source>Show every block written and received, decoded, on standard error.</source>
        <translation>在标准错误上显示发送和收到的每一块数据及其解读。</translation>
    </message>
    <message>
        <source>Open no port: print each frame that would be written, one line of hexadecimal a frame.</source>
        <translation>不打开串口：打印将要发送的每一帧，每帧一行十六进制。</translation>
    </message>
    <message>
        <source>How long each try waits for the screen&apos;s success reply, ms (default 3000).</source>
        <translation>每次尝试等待屏修改成功应答的时间，毫秒（默认 3000）。</translation>
    </message>
    <message>
        <source>--%1: %2 to %3, not %4</source>
        <translation>--%1：应为 %2 到 %3，而不是 %4</translation>
    </message>
    <message>
        <source>winscreenctl %1: unexpected &apos;%2&apos;</source>
        <translation>winscreenctl %1：多余的“%2”</translation>
    </message>
    <message>
        <source>row %1: screen %2: %3 (%4)</source>
        <translation>第 %1 行：屏 %2：%3（%4）</translation>
    </message>
    <message>
        <source>row</source>
        <translation>行</translation>
    </message>
    <message>
        <source>address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>new address</source>
        <translation>新地址</translation>
    </message>
    <message>
        <source>result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>detail</source>
        <translation>说明</translation>
    </message>
    <message>
        <source>winscreenctl site: %1; %2 row(s) not sent</source>
        <translation>winscreenctl site：%1；%2 行未发送</translation>
    </message>
    <message>
        <source>winscreenctl site: cannot write %1: %2</source>
        <translation>winscreenctl site：无法写入 %1：%2</translation>
    </message>
    <message>
        <source>one sheet, please: winscreenctl site SHEET.csv --port P</source>
        <translation>请只给一个表格：winscreenctl site SHEET.csv --port P</translation>
    </message>
    <message>
        <source> (the fonts come from the Debian packages xfonts-terminus and xfonts-base)</source>
        <translation>（字体来自 Debian 软件包 xfonts-terminus 和 xfonts-base）</translation>
    </message>
    <message>
        <source>%1: no digit %2</source>
        <translation>%1：没有数字 %2</translation>
    </message>
    <message>
        <source>no font fits %1 digits in a glyph of kind %2</source>
        <translation>没有字体能把 %1 位数字放进 %2 型字模</translation>
    </message>
    <message>
        <source>winscreenctl radio: port %1 lost: %2</source>
        <translation>winscreenctl radio：串口 %1 断开：%2</translation>
    </message>
    <message>
        <source> … (%1 bytes)</source>
        <translation> …（共 %1 字节）</translation>
    </message>
    <message>
        <source>Lists the serial ports, with the USB adapter&apos;s description where there is one, and the simulated screens&apos; ports with their addresses and process.</source>
        <translation>列出串口（有 USB 转换器说明时一并列出），以及模拟屏的端口及其地址和进程。</translation>
    </message>
    <message>
        <source>simulated screen (winscreen-sim), process %1</source>
        <translation>模拟屏（winscreen-sim），进程 %1</translation>
    </message>
    <message>
        <source>simulated screen (winscreen-sim), addresses %1, process %2</source>
        <translation>模拟屏（winscreen-sim），地址 %1，进程 %2</translation>
    </message>
    <message>
        <source>The glyph folder (default WinNoPic, then the user&apos;s and the installed glyphs).</source>
        <translation>点阵文件目录（默认 WinNoPic，其次是用户的和随程序安装的点阵文件）。</translation>
    </message>
    <message>
        <source>winscreenctl: --log: cannot write %1: %2; the log is incomplete from here</source>
        <translation>winscreenctl：--log：无法写入 %1：%2；此后的记录不完整</translation>
    </message>
    <message>
        <source>winscreenctl site: %1: %2</source>
        <translation>winscreenctl site：%1：%2</translation>
    </message>
    <message>
        <source>%1; results in %2</source>
        <translation>%1；结果在 %2</translation>
    </message>
    <message>
        <source>%1; no results file (%2 could not be written)</source>
        <translation>%1；没有结果文件（无法写入 %2）</translation>
    </message>
    <message>
        <source>Programs the radio module on the port, as &quot;写无线信道&quot; does: kind 0 and 1 the channel, kind 2 the setting after the module&apos;s challenge. A dry run of kind 2 shows the query and the setting; the answer between them depends on the module&apos;s challenge. Kind 2 sends all three commands as the window does, whatever the replies, and says what came back to each; it stops only without a challenge (no reply to the query, or one of fewer than 11 bytes: exit status 3), when the port goes (4) or on a signal. Exit status 0 means the commands were sent, not that the module took them.</source>
        <translation>设置串口上的无线模块，与“写无线信道”相同：0 型和 1 型写信道，2 型在模块的询问之后写设置。2 型的试运行只显示查询和设置；两者之间的应答取决于模块的询问。2 型与窗口一样，不论模块如何应答都发出全部三条命令，并说明每条命令收到了什么；只有没有询问码时才停止（查询没有应答，或应答不足 11 个字节：退出码 3），端口断开（4）或收到信号时也停止。退出码 0 表示命令已发出，并不表示模块已接受。</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>无</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>a frame in the commands&apos; layout, its sum true</source>
        <translation>与命令格式相同的帧，校验和正确</translation>
    </message>
    <message>
        <source>not in the commands&apos; layout</source>
        <translation>不是命令的格式</translation>
    </message>
    <message>
        <source>query: %1</source>
        <translation>查询：%1</translation>
    </message>
    <message>
        <source>answer to the challenge: %1</source>
        <translation>应答询问：%1</translation>
    </message>
    <message>
        <source>setting %1: %2</source>
        <translation>设置 %1：%2</translation>
    </message>
    <message>
        <source>the three commands were sent; the replies do not say whether the module took the setting</source>
        <translation>三条命令均已发出；模块的应答并不表明它是否接受了设置</translation>
    </message>
    <message>
        <source>Sets up a hall&apos;s screens from a sheet (an .xlsx or .ods workbook, or CSV or tab-separated text as a spreadsheet saves it: UTF-8, GB18030/GBK or UTF-16; a header row naming the columns, each by its option name or by the window&apos;s caption for it, such as 原屏地址 or 新屏地址(001-254)：). Each row is a screen: parameters (waiting for its confirmation), glyph, test texts. Columns: </source>
        <translation>按表格设置整个大厅的屏（.xlsx 或 .ods 工作簿，或电子表格另存的 CSV、制表符分隔文本：UTF-8、GB18030/GBK 或 UTF-16；第一行是列名，每列可用选项名或窗口上的标题，例如 原屏地址 或 新屏地址(001-254)：）。每行一块屏：参数（等待确认）、窗口号点阵、测试文字。列：</translation>
    </message>
    <message>
        <source>The site sheet (.csv, .txt, .xlsx or .ods).</source>
        <translation>现场表格（.csv、.txt、.xlsx 或 .ods）。</translation>
    </message>
    <message>
        <source>The sheet of an .xlsx or .ods workbook to read (default the first).</source>
        <translation>要读取的 .xlsx 或 .ods 工作簿中的工作表（默认第一个）。</translation>
    </message>
    <message>
        <source>set up a hall&apos;s screens from a sheet (.xlsx, .ods, CSV or tab-separated text)</source>
        <translation>按表格设置整个大厅的屏（.xlsx、.ods、CSV 或制表符分隔文本）</translation>
    </message>
    <message>
        <source>write a sheet to start a hall from: its columns, notes and an example row</source>
        <translation>写一张新的现场表格：各列列名、说明和一行示例</translation>
    </message>
    <message>
        <source>Writes a sheet to start a hall from: every column headed (in Chinese, as the window captions the values, or with the option names), a note on each header, an example row that runs as it stands, and in an .xlsx workbook what each column takes (numbers in range, drop-down lists, the texts&apos; length) with the header kept in view. A file that is there already is never replaced.</source>
        <translation>写一张新的现场表格：每列都有列名（中文，用窗口上的标题；或用选项名），每个列名有说明，一行可以直接运行的示例；.xlsx 工作簿里还规定每列可填的值（范围内的整数、下拉列表、文字长度），并冻结第一行。已有的文件决不覆盖。</translation>
    </message>
    <message>
        <source>FILE.xlsx or FILE.csv.</source>
        <translation>文件.xlsx 或 文件.csv。</translation>
    </message>
    <message>
        <source>The headers&apos; language: zh (the default) or en.</source>
        <translation>列名的语言：zh（默认）或 en。</translation>
    </message>
    <message>
        <source>one file, please: winscreenctl template hall.xlsx</source>
        <translation>请给出一个文件：winscreenctl template hall.xlsx</translation>
    </message>
    <message>
        <source>--lang: zh or en, not &apos;%1&apos;</source>
        <translation>--lang：只能是 zh 或 en，不是“%1”</translation>
    </message>
    <message>
        <source>winscreenctl template: cannot write %1: %2</source>
        <translation>winscreenctl template：无法写入 %1：%2</translation>
    </message>
    <message>
        <source>template written: %1</source>
        <translation>表格模板已写出：%1</translation>
    </message>
    <message>
        <source>winscreenctl set: no confirmation from the screen at %1: %2</source>
        <translation>winscreenctl set：地址 %1 的屏没有确认：%2</translation>
    </message>
    <message>
        <source>winscreenctl set: not confirmed by the screen at %1: %2</source>
        <translation>winscreenctl set：地址 %1 的屏没有确认：%2</translation>
    </message>
    <message>
        <source>Tries after the first when no confirmation comes, each to the screen&apos;s address (default 3).</source>
        <translation>没有确认时在第一次之后再试的次数，每次都发往屏的地址（默认 3）。</translation>
    </message>
    <message>
        <source>Send every other retry to the new address, to find a screen that took the change but whose reply was lost. Risk: a screen already at the new address is reprogrammed too; a reply to such a try is said as a screen at the new address answering (it may be another screen), never as a confirmation.</source>
        <translation>每隔一次重试把参数发到新地址，找出已改好、只是应答丢了的屏。风险：新地址上已有的屏也会被改；这种重试得到的应答只说“新地址有屏应答”（可能是另一块屏），不算确认。</translation>
    </message>
    <message>
        <source>%1 screens: %2 %3, %4 %5, %6 %7, %8 %9%10; %11 s</source>
        <translation>%1 块屏：%3 %2，%5 %4，%7 %6，%9 %8%10；%11 秒</translation>
    </message>
    <message>
        <source>list the hall runs kept, a run&apos;s rows, what a screen was last given</source>
        <translation>列出记录里的现场运行、某次运行的各行、某块屏最后一次设置的内容</translation>
    </message>
    <message>
        <source>%1 of %2 rows</source>
        <translation>%2 行中的 %1 行</translation>
    </message>
    <message>
        <source>; never ended (killed, or still running)</source>
        <translation>；没有结束（被强行终止，或仍在运行）</translation>
    </message>
    <message>
        <source>winscreenctl record: cannot write %1: %2</source>
        <translation>winscreenctl record：无法写入 %1：%2</translation>
    </message>
    <message>
        <source>written: %1</source>
        <translation>已写出：%1</translation>
    </message>
    <message>
        <source>run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>started</source>
        <translation>开始时间</translation>
    </message>
    <message>
        <source>sheet</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>ports</source>
        <translation>通讯口</translation>
    </message>
    <message>
        <source>rows</source>
        <translation>行</translation>
    </message>
    <message>
        <source>from</source>
        <translation>来源</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>no run in the record %1</source>
        <translation>记录 %1 里没有运行</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no run: a run&apos;s number from &apos;winscreenctl record&apos;</source>
        <translation>“%1”不是运行编号：请用“winscreenctl record”列出的编号</translation>
    </message>
    <message>
        <source>the record %1 has no run %2</source>
        <translation>记录 %1 里没有第 %2 次运行</translation>
    </message>
    <message>
        <source>run %1: %2; ended %3</source>
        <translation>运行 %1：%2；结束于 %3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no screen address (0-255)</source>
        <translation>“%1”不是屏地址（0-255）</translation>
    </message>
    <message>
        <source>--sheet: no such file: %1</source>
        <translation>--sheet：文件不存在：%1</translation>
    </message>
    <message>
        <source>winscreenctl record: no confirmed change in the record %1 left a screen at %2</source>
        <translation>winscreenctl record：记录 %1 里没有哪次已确认的设置把屏设在地址 %2</translation>
    </message>
    <message>
        <source>the run of that row is missing</source>
        <translation>该行所属的运行不在记录里</translation>
    </message>
    <message>
        <source>screen at %1: confirmed %2, run %3 (%4, row %5, port %6, operator %7)</source>
        <translation>地址 %1 的屏：%2 已确认，运行 %3（%4，第 %5 行，通讯口 %6，操作员 %7）</translation>
    </message>
    <message>
        <source>winscreenctl record: a later change (run %1, %2) moved the screen at %3 to %4: no screen may be there now</source>
        <translation>winscreenctl record：之后的一次设置（运行 %1，%2）把地址 %3 的屏改到了 %4：该地址现在可能没有屏</translation>
    </message>
    <message>
        <source>--as-sheet: %1 is there already: name a new file</source>
        <translation>--as-sheet：%1 已经存在：请给一个新文件名</translation>
    </message>
    <message>
        <source>The record of hall runs, from the command line and the window. Without arguments: the runs, newest first, each line beginning with the run&apos;s number. RUN: that run&apos;s rows, as its results file has them. screen ADDRESS: what the screen now at ADDRESS was last confirmed with; --as-sheet FILE writes a one-row sheet that sets up a replacement the same way.</source>
        <translation>现场运行的记录（命令行和窗口的运行都在里面）。不带参数：列出各次运行，最新的在前，每行以运行编号开头。RUN：该次运行的各行，与其结果文件相同。screen ADDRESS：现在位于地址 ADDRESS 的屏最后一次确认的设置；--as-sheet FILE 写出一行的表格，用来把替换的屏设置成同样。</translation>
    </message>
    <message>
        <source>A run&apos;s number, or screen and an address.</source>
        <translation>运行编号，或 screen 加地址。</translation>
    </message>
    <message>
        <source>Write the list or the run to FILE instead: .csv or .xlsx.</source>
        <translation>把列表或运行写到 FILE（.csv 或 .xlsx），不打印。</translation>
    </message>
    <message>
        <source>With screen: only the runs of this sheet.</source>
        <translation>与 screen 一起用：只看这个表格的运行。</translation>
    </message>
    <message>
        <source>With screen: write a one-row sheet (.csv or .xlsx) for a replacement screen.</source>
        <translation>与 screen 一起用：为替换的屏写出一行的表格（.csv 或 .xlsx）。</translation>
    </message>
    <message>
        <source>winscreenctl record [RUN | screen ADDRESS]</source>
        <translation>winscreenctl record [RUN | screen ADDRESS]</translation>
    </message>
    <message>
        <source>--rows: &apos;%1&apos; is no row or range of rows (such as 3,5-7)</source>
        <translation>--rows：“%1”不是行号或行的范围（例如 3,5-7）</translation>
    </message>
    <message>
        <source>--rows: row %1 is not a screen&apos;s row of the sheet</source>
        <translation>--rows：第 %1 行不是表格里的屏</translation>
    </message>
    <message>
        <source>--rows: no row named (such as 3,5-7)</source>
        <translation>--rows：没有给出行（例如 3,5-7）</translation>
    </message>
    <message>
        <source>The record of hall runs (default %1).</source>
        <translation>现场运行的记录文件（默认 %1）。</translation>
    </message>
    <message>
        <source>winscreenctl %1: the record %2 was damaged: it was set aside as %3 and a new one begun</source>
        <translation>winscreenctl %1：记录 %2 已损坏：已改名为 %3 留存，并新建了记录</translation>
    </message>
    <message>
        <source>. Only address is needed; new-address sends the parameters; window with glyph-kind uploads the glyph from --folder. Every run and each row as it ends is kept in the record; a row the record shows confirmed with the same values is skipped (--again sends it). Results go to a new file beside the sheet, &lt;sheet&gt;.results-DATE-TIME.csv, each row confirmed, sent, no reply, not sent, stopped or answered at new address. Exit status 0 when no row lacks a reply, 3 when one does, 4 when the port went away, 130 or 143 when interrupted (results written in each case).</source>
        <translation>。只有 address 是必需的；有 new-address 才发送参数；window 加 glyph-kind 从 --folder 上传窗口号点阵。每次运行和每一行（结束时）都记入记录；记录显示已用同样的值确认过的行会跳过（--again 仍然发送）。结果写到表格旁边的新文件 &lt;表格&gt;.results-日期-时间.csv，每行为 confirmed、sent、no reply、not sent、stopped 或 answered at new address。退出状态：没有行缺应答为 0，有为 3，通讯口断开为 4，被中断为 130 或 143（每种情况都写出结果）。</translation>
    </message>
    <message>
        <source>Where the results go (default &lt;sheet&gt;.results-DATE-TIME.csv); FILE.xlsx writes a workbook, the results coloured.</source>
        <translation>结果写到哪里（默认 &lt;表格&gt;.results-日期-时间.csv）；FILE.xlsx 写出工作簿，结果带颜色。</translation>
    </message>
    <message>
        <source>The operator&apos;s name in the record and the results (default the login name).</source>
        <translation>记录和结果里的操作员名字（默认登录名）。</translation>
    </message>
    <message>
        <source>Send only the rows that the record shows not confirmed (no reply, not sent, stopped, never run).</source>
        <translation>只发送记录显示未确认的行（无应答、未发送、已停止、从未运行）。</translation>
    </message>
    <message>
        <source>Send only these sheet rows (the header is row 1): 3,5-7.</source>
        <translation>只发送表格的这些行（表头为第 1 行）：3,5-7。</translation>
    </message>
    <message>
        <source>Send the rows that the record shows confirmed with the same values too.</source>
        <translation>记录显示已用同样的值确认过的行也发送。</translation>
    </message>
    <message>
        <source>--operator: a name, please</source>
        <translation>--operator：请给出名字</translation>
    </message>
    <message>
        <source>--rerun-failed: the record %1 has no run of %2 with these rows: run it without --rerun-failed</source>
        <translation>--rerun-failed：记录 %1 里没有 %2 这些行的运行：请不带 --rerun-failed 运行</translation>
    </message>
    <message>
        <source>row %1: screen %2: confirmed %3 with the same values (run %4): skipped (--again sends it)</source>
        <translation>第 %1 行：屏 %2：已于 %3 用同样的值确认（运行 %4）：跳过（--again 仍然发送）</translation>
    </message>
    <message>
        <source>nothing to send: the record shows every row chosen done</source>
        <translation>没有要发送的：记录显示所选的行都已完成</translation>
    </message>
    <message>
        <source>winscreenctl site: %1</source>
        <translation>winscreenctl site：%1</translation>
    </message>
    <message>
        <source>winscreenctl site: the run is not all in the record: %1</source>
        <translation>winscreenctl site：运行没有全部记入记录：%1</translation>
    </message>
    <message>
        <source>Changes cells of a site sheet and saves it back in its own form, as the hall window&apos;s 保存表格 does: COLUMN=VALUE for each cell of the row, the column by its option name or as the sheet heads it. Each value is checked with the sheet&apos;s rules first; a refused one, a read-only sheet, one open in LibreOffice or changed by another program is refused (exit status 2) and nothing is written. The file as it was is kept beside it (NAME.bak.EXT, then NAME.bak-2.EXT ...).</source>
        <translation>修改现场表格的格并按原格式写回，与“现场批量设置”的“保存表格”相同：该行每个格写成 列=值，列用选项名或表头上的名字。每个值先按表格的规则检查；值不能使用、表格只读、正在 LibreOffice 中打开或已被别的程序改过时拒绝（退出状态 2），什么都不写。原来的文件留在旁边（名称.bak.扩展名，之后为 名称.bak-2.扩展名 …）。</translation>
    </message>
    <message>
        <source>The site sheet.</source>
        <translation>现场表格。</translation>
    </message>
    <message>
        <source>A cell&apos;s new text.</source>
        <translation>格的新内容。</translation>
    </message>
    <message>
        <source>The sheet row to change (the header is row 1).</source>
        <translation>要修改的行（表头为第 1 行）。</translation>
    </message>
    <message>
        <source>The sheet of an .xlsx or .ods workbook to change (default the first).</source>
        <translation>要修改的 .xlsx 或 .ods 工作簿中的工作表（默认第一个）。</translation>
    </message>
    <message>
        <source>The glyph folder the rows are checked against.</source>
        <translation>检查各行时用的字模文件夹。</translation>
    </message>
    <message>
        <source>winscreenctl edit SHEET --row N COLUMN=VALUE ...</source>
        <translation>winscreenctl edit 表格 --row 行号 列=值 ...</translation>
    </message>
    <message>
        <source>--row: a sheet row below the header (2 or more)</source>
        <translation>--row：表头下面的行（2 或以上）</translation>
    </message>
    <message>
        <source>%1 has no row %2</source>
        <translation>%1 没有第 %2 行</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: COLUMN=VALUE, please</source>
        <translation>“%1”：请写成 列=值</translation>
    </message>
    <message>
        <source>%1 has no column &apos;%2&apos;</source>
        <translation>%1 没有“%2”列</translation>
    </message>
    <message>
        <source>nothing to change: row %1 has these values already</source>
        <translation>不用修改：第 %1 行已经是这些值</translation>
    </message>
    <message>
        <source>%1 is open in LibreOffice (%2): close it there first, or a save there would write over this change</source>
        <translation>%1 正在 LibreOffice 中打开（%2）：请先在那里关闭，否则在那里保存会盖掉这次修改</translation>
    </message>
    <message>
        <source>saved: %1 (the file as it was is kept as %2%3)</source>
        <translation>已保存：%1（原来的文件留作 %2%3）</translation>
    </message>
    <message>
        <source>; written in place, its owner, names and attributes kept</source>
        <translation>；在原文件上写入，所有者、各个文件名和属性不变</translation>
    </message>
    <message>
        <source>change cells of a site sheet and save it back, as the hall window does</source>
        <translation>修改现场表格的格并写回，与“现场批量设置”窗口相同</translation>
    </message>
    <message>
        <source>write a run&apos;s handover report for the customer (PDF or workbook)</source>
        <translation>写出一次运行的交接报告，交给客户（PDF 或工作簿）</translation>
    </message>
    <message>
        <source>Writes the handover report of a hall run kept in the record, for the customer to sign: the site, the run and its counts, the rows that did not confirm and what to do about each, every row, and a signature block; a PDF (A4) or a workbook. RUN is a run&apos;s number from &apos;winscreenctl record&apos;, or last.</source>
        <translation>写出记录里一次现场运行的交接报告，交客户签字：现场、运行及各结果的行数、没有确认的行及各自的处理办法、每一行，以及签字栏；PDF（A4）或工作簿。RUN 是“winscreenctl record”列出的运行编号，或 last（最近一次）。</translation>
    </message>
    <message>
        <source>A run&apos;s number, or last.</source>
        <translation>运行编号，或 last。</translation>
    </message>
    <message>
        <source>The report: FILE.pdf or FILE.xlsx.</source>
        <translation>报告文件：FILE.pdf 或 FILE.xlsx。</translation>
    </message>
    <message>
        <source>The report&apos;s language: zh or en (default: the sheet&apos;s).</source>
        <translation>报告的语言：zh 或 en（默认与表格相同）。</translation>
    </message>
    <message>
        <source>The site&apos;s name (default: the sheet&apos;s name).</source>
        <translation>现场名称（默认为表格的名字）。</translation>
    </message>
    <message>
        <source>The customer&apos;s name.</source>
        <translation>客户名称。</translation>
    </message>
    <message>
        <source>winscreenctl report RUN --out FILE.pdf|FILE.xlsx</source>
        <translation>winscreenctl report 运行编号 --out 文件.pdf|文件.xlsx</translation>
    </message>
    <message>
        <source>--out FILE.pdf or --out FILE.xlsx: where the report goes</source>
        <translation>--out 文件.pdf 或 --out 文件.xlsx：报告写到哪里</translation>
    </message>
    <message>
        <source>--out %1: a report is a .pdf or an .xlsx file</source>
        <translation>--out %1：报告只能是 .pdf 或 .xlsx 文件</translation>
    </message>
    <message>
        <source>--lang %1: zh or en</source>
        <translation>--lang %1：应为 zh 或 en</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no run: a run&apos;s number from &apos;winscreenctl record&apos;, or last</source>
        <translation>“%1”不是运行编号：请用“winscreenctl record”列出的编号，或 last</translation>
    </message>
    <message>
        <source>winscreenctl report: cannot write %1: %2</source>
        <translation>winscreenctl report：无法写入 %1：%2</translation>
    </message>
    <message>
        <source>written: %1 (run %2, %3 rows)</source>
        <translation>已写出：%1（运行 %2，%3 行）</translation>
    </message>
    <message>
        <source>, %1 %2</source>
        <translation>，%2 %1</translation>
    </message>
    <message>
        <source>: </source>
        <translation>：</translation>
    </message>
    <message>
        <source>, </source>
        <translation>，</translation>
    </message>
    <message>
        <source>; </source>
        <translation>；</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a count and its result</comment>
        <translation>%2 %1</translation>
    </message>
</context>
<context>
    <name>winscreen::record::RecordWords</name>
    <message>
        <source>the record %1 is no regular file</source>
        <translation>记录 %1 不是普通文件</translation>
    </message>
    <message>
        <source>the record&apos;s folder %1 cannot be made</source>
        <translation>无法建立记录的文件夹 %1</translation>
    </message>
    <message>
        <source>the record %1 was written by a later version of this tool (layout %2, this one knows %3): open it with that version, or name another with --record</source>
        <translation>记录 %1 是本工具的较新版本写的（格式 %2，本版本只认识 %3）：请用那个版本打开，或用 --record 指定另一个</translation>
    </message>
    <message>
        <source>the record %1 is held by another program (waited %2 s): close it, or name another with --record</source>
        <translation>记录 %1 被另一个程序占用（已等待 %2 秒）：请关闭它，或用 --record 指定另一个</translation>
    </message>
    <message>
        <source>the record %1 cannot be used: %2</source>
        <translation>记录 %1 不能使用：%2</translation>
    </message>
    <message>
        <source>the record %1 is damaged (%2) and cannot be set aside</source>
        <translation>记录 %1 已损坏（%2），且无法改名留存</translation>
    </message>
    <message>
        <source>the record %1 is held by another program: close it, or name another with --record</source>
        <translation>记录 %1 被另一个程序占用：请关闭它，或用 --record 指定另一个</translation>
    </message>
    <message>
        <source>the record %1: %2</source>
        <translation>记录 %1：%2</translation>
    </message>
</context>
<context>
    <name>winscreen::report::Report</name>
    <message>
        <source>upper, stored</source>
        <translation>上行存储</translation>
    </message>
    <message>
        <source>upper, temporary</source>
        <translation>上行临时</translation>
    </message>
    <message>
        <source>lower, stored</source>
        <translation>下行存储</translation>
    </message>
    <message>
        <source>lower, call</source>
        <translation>下行呼叫</translation>
    </message>
    <message>
        <source>Check that the screen at address %1 has power and that its radio module is on the line&apos;s channel, then run the row again (重新运行失败的行, or winscreenctl site --rerun-failed).</source>
        <translation>检查地址 %1 的屏是否通电、无线模块是否在线路的频道上，然后重新运行这一行（“重新运行失败的行”，或 winscreenctl site --rerun-failed）。</translation>
    </message>
    <message>
        <source>A screen at the new address %1 answered: make sure only one screen is there, then run the row again.</source>
        <translation>新地址 %1 上有屏应答：请确认该地址只有一块屏，然后重新运行这一行。</translation>
    </message>
    <message>
        <source>This change has no reply: check by eye that the screen shows the texts and the window number.</source>
        <translation>这项设置没有应答：请目视检查屏是否显示了内容和窗口号。</translation>
    </message>
    <message>
        <source>The run was stopped while this row was sent: run it again.</source>
        <translation>发送这一行时运行被停止：请重新运行。</translation>
    </message>
    <message>
        <source>Mend the refused cells in the sheet, then run the row.</source>
        <translation>请在表格里改正不能使用的格，然后运行这一行。</translation>
    </message>
    <message>
        <source>Check the line (its port or server), then run the row again.</source>
        <translation>请检查线路（通讯口或服务器），然后重新运行这一行。</translation>
    </message>
    <message>
        <source>The run stopped before this row: run it again.</source>
        <translation>运行在这一行之前停止：请重新运行。</translation>
    </message>
    <message>
        <source>(not sent)</source>
        <translation>（未发送）</translation>
    </message>
    <message>
        <source>(%1 of %2 sent)</source>
        <translation>（%2 条中已发送 %1 条）</translation>
    </message>
    <message>
        <source>Handover report: %1</source>
        <translation>交接报告：%1</translation>
    </message>
    <message>
        <source>Site</source>
        <translation>现场</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>客户</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>never ended (the program was ended during the run)</source>
        <translation>未结束（运行中程序被终止）</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>软件版本</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>通讯口</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>Sheet&apos;s SHA-256</source>
        <translation>表格的 SHA-256</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>%1 (%2 rows recorded of %3 planned)</source>
        <translation>%1（计划 %3 行，记录了 %2 行）</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Rows that did not confirm</source>
        <translation>没有确认的行</translation>
    </message>
    <message>
        <source>Every row confirmed: nothing is left to do.</source>
        <translation>每一行都已确认：没有遗留事项。</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>行</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>What came of it</source>
        <translation>情况</translation>
    </message>
    <message>
        <source>What to do</source>
        <translation>处理办法</translation>
    </message>
    <message>
        <source>Every row</source>
        <translation>全部各行</translation>
    </message>
    <message>
        <source>Old address</source>
        <translation>原屏地址</translation>
    </message>
    <message>
        <source>New address</source>
        <translation>新屏地址</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗口号</translation>
    </message>
    <message>
        <source>Glyph</source>
        <translation>窗口号点阵</translation>
    </message>
    <message>
        <source>Texts as sent</source>
        <translation>发送的内容</translation>
    </message>
    <message>
        <source>Tries and time</source>
        <translation>尝试次数和时间</translation>
    </message>
    <message>
        <source>Signatures</source>
        <translation>签字</translation>
    </message>
    <message>
        <source>Installer</source>
        <translation>安装人员</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Signature</source>
        <translation>签字</translation>
    </message>
    <message>
        <source>Run %1 · sheet SHA-256 %2</source>
        <translation>运行 %1 · 表格 SHA-256 %2</translation>
    </message>
    <message>
        <source>page %1 of %2</source>
        <translation>第 %1 页，共 %2 页</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>摘要</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>各行</translation>
    </message>
    <message>
        <source>a report is a .pdf or an .xlsx file</source>
        <translation>报告只能是 .pdf 或 .xlsx 文件</translation>
    </message>
    <message>
        <source>the PDF could not be made</source>
        <translation>无法生成 PDF</translation>
    </message>
</context>
<context>
    <name>winscreen::sim::Sim</name>
    <message>
        <source>A simulated two-line LED window screen on a serial line.</source>
        <translation>串口线路上的模拟两行 LED 窗口屏。</translation>
    </message>
    <message>
        <source>Use this serial port instead of a new pseudo-terminal.</source>
        <translation>使用这个串口，而不是新建伪终端。</translation>
    </message>
    <message>
        <source>Serve the line as raw TCP, as a network serial server does, at tcp://ADDRESS:PORT (ADDRESS an IPv4 address, 127.0.0.1 when left out as in tcp://:4001; PORT 0 takes a free one); one connection at a time.</source>
        <translation>像网络串口服务器一样以原始 TCP 提供线路，地址 tcp://地址:端口（地址为 IPv4 地址，省略时为 127.0.0.1，如 tcp://:4001；端口 0 取一个空闲端口）；同时只接受一个连接。</translation>
    </message>
    <message>
        <source>The screen&apos;s address (default 1); several, e.g. 1,2,3, make a hall of screens on one line.</source>
        <translation>屏地址（默认 1）；多个地址，如 1,2,3，在一条线路上模拟一个大厅的屏。</translation>
    </message>
    <message>
        <source>The screen&apos;s length in dots (default 128).</source>
        <translation>屏长，单位为点（默认 128）。</translation>
    </message>
    <message>
        <source>Also answer as the PC&apos;s radio module of kind 0, 1 or 2.</source>
        <translation>同时模拟电脑端 0、1 或 2 型无线模块的应答。</translation>
    </message>
    <message>
        <source>The three masks a kind 2 module checks, e.g. 0x5A,165,0xFF (default 0,0,0).</source>
        <translation>2 型模块检查的三个掩码，例如 0x5A,165,0xFF（默认 0,0,0）。</translation>
    </message>
    <message>
        <source>Run without a window; the log goes to standard output.</source>
        <translation>不显示窗口运行；记录写到标准输出。</translation>
    </message>
    <message>
        <source>Write the screen picture to this PNG after each frame.</source>
        <translation>每帧之后把屏的画面写到这个 PNG。</translation>
    </message>
    <message>
        <source>Append the log to this file.</source>
        <translation>把记录追加到这个文件。</translation>
    </message>
    <message>
        <source>How the screen reads a glyph&apos;s bytes: rows-msb (default), rows-lsb, columns-msb or columns-lsb.</source>
        <translation>屏读取字模字节的方式：rows-msb（默认）、rows-lsb、columns-msb 或 columns-lsb。</translation>
    </message>
    <message>
        <source>Send replies at once instead of at 9600 baud (1.04 ms a byte).</source>
        <translation>立即发送应答，而不是按 9600 波特（每字节 1.04 毫秒）。</translation>
    </message>
    <message>
        <source>Fault: cut each reply at a random point and send the rest MS later (0 to 10000).</source>
        <translation>故障：把每个应答在随机位置截断，剩余部分 MS 毫秒后再发（0 到 10000）。</translation>
    </message>
    <message>
        <source>Fault: never send this share of the replies, in percent (0 to 100); the screen still acts on the frame.</source>
        <translation>故障：按这个百分比丢弃应答（0 到 100）；屏仍然执行该帧。</translation>
    </message>
    <message>
        <source>Fault: a random extra delay of 0 to MS before each reply (0 to 10000).</source>
        <translation>故障：每个应答前随机多延迟 0 到 MS 毫秒（0 到 10000）。</translation>
    </message>
    <message>
        <source>The faults&apos; random seed: the same seed gives the same faults in the same order (default: a new one, shown at start).</source>
        <translation>故障的随机种子：同一种子以同样的顺序产生同样的故障（默认取新种子，启动时显示）。</translation>
    </message>
    <message>
        <source>unexpected &apos;%1&apos;</source>
        <translation>多余的“%1”</translation>
    </message>
    <message>
        <source>--%1: %2 to %3, not &apos;%4&apos;</source>
        <translation>--%1：应为 %2 到 %3，而不是“%4”</translation>
    </message>
    <message>
        <source>--address: %1 given twice</source>
        <translation>--address：%1 给了两次</translation>
    </message>
    <message>
        <source>--layout: rows-msb, rows-lsb, columns-msb or columns-lsb, not &apos;%1&apos;</source>
        <translation>--layout：应为 rows-msb、rows-lsb、columns-msb 或 columns-lsb，而不是“%1”</translation>
    </message>
    <message>
        <source>--masks: three numbers separated by commas, not &apos;%1&apos;</source>
        <translation>--masks：应为用逗号分隔的三个数，而不是“%1”</translation>
    </message>
    <message>
        <source>--seed: 0 to 4294967295, not &apos;%1&apos;</source>
        <translation>--seed：应为 0 到 4294967295，而不是“%1”</translation>
    </message>
    <message>
        <source>--listen: tcp://ADDRESS:PORT, not &apos;%1&apos;</source>
        <translation>--listen：应为 tcp://地址:端口，而不是“%1”</translation>
    </message>
    <message>
        <source>--listen and --port: one line, please</source>
        <translation>--listen 和 --port：只能选一条线路</translation>
    </message>
    <message>
        <source>--log: cannot write %1: %2</source>
        <translation>--log：无法写入 %1：%2</translation>
    </message>
    <message>
        <source>cannot listen on %1:%2: %3</source>
        <translation>无法在 %1:%2 监听：%3</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>cannot make a pseudo-terminal</source>
        <translation>无法创建伪终端</translation>
    </message>
    <message>
        <source>screens at addresses %1, %2 dots, on %3</source>
        <translation>地址为 %1 的屏，%2 点，在 %3 上</translation>
    </message>
    <message>
        <source>screen at address %1, %2 dots, on %3</source>
        <translation>地址为 %1 的屏，%2 点，在 %3 上</translation>
    </message>
    <message>
        <source>faults: replies cut with a gap of %1 ms, %2 % dropped, up to %3 ms late; seed %4</source>
        <translation>故障：应答截断后间隔 %1 毫秒，丢弃 %2 %，最多延迟 %3 毫秒；种子 %4</translation>
    </message>
    <message>
        <source>ignored: this screen is at %1</source>
        <translation>忽略：本屏地址是 %1</translation>
    </message>
    <message>
        <source>REJECTED: wrong length or check, nothing shown</source>
        <translation>拒收：长度或校验错误，不显示</translation>
    </message>
    <message>
        <source>shown on the upper line until the next text</source>
        <translation>临时显示在上行，直到下一条内容</translation>
    </message>
    <message>
        <source>shown on the lower line until the next text</source>
        <translation>临时显示在下行，直到下一条内容</translation>
    </message>
    <message>
        <source>stored and shown on the upper line</source>
        <translation>已存储并显示在上行</translation>
    </message>
    <message>
        <source>stored and shown on the lower line</source>
        <translation>已存储并显示在下行</translation>
    </message>
    <message>
        <source>REJECTED: wrong sum, nothing changed</source>
        <translation>拒收：校验和错误，未作修改</translation>
    </message>
    <message>
        <source>taken: the screen at %1 is now at %2, %3 dots long; success reply</source>
        <translation>已接受：地址 %1 的屏现在是地址 %2，屏长 %3 点；回复修改成功</translation>
    </message>
    <message>
        <source>REJECTED: bad header, no glyph taken</source>
        <translation>拒收：帧头错误，未接受字模</translation>
    </message>
    <message>
        <source>taken: window number %1 in a %2 x %2 glyph</source>
        <translation>已接受：窗口号 %1，%2 x %2 字模</translation>
    </message>
    <message>
        <source>no module of kind %1 here: nothing done</source>
        <translation>这里没有 %1 型模块：不作处理</translation>
    </message>
    <message>
        <source>the module listens</source>
        <translation>模块进入设置状态</translation>
    </message>
    <message>
        <source>channel %1 set</source>
        <translation>信道已设为 %1</translation>
    </message>
    <message>
        <source>not understood</source>
        <translation>无法识别</translation>
    </message>
    <message>
        <source>REJECTED: not a channel command</source>
        <translation>拒收：不是信道命令</translation>
    </message>
    <message>
        <source>REJECTED: wrong frame or check</source>
        <translation>拒收：帧或校验错误</translation>
    </message>
    <message>
        <source>query; challenge %1</source>
        <translation>查询；询问码 %1</translation>
    </message>
    <message>
        <source>answer accepted</source>
        <translation>应答正确</translation>
    </message>
    <message>
        <source>answer WRONG for the masks</source>
        <translation>应答与掩码不符</translation>
    </message>
    <message>
        <source>setting %1 taken</source>
        <translation>已接受设置 %1</translation>
    </message>
    <message>
        <source>unknown command, ignored</source>
        <translation>未知命令，已忽略</translation>
    </message>
    <message>
        <source>stray bytes, ignored</source>
        <translation>零散字节，已忽略</translation>
    </message>
    <message>
        <source>incomplete frame dropped after %1 ms of quiet: %2</source>
        <translation>线路静止 %1 毫秒后丢弃不完整的帧：%2</translation>
    </message>
    <message>
        <source>log file %1: cannot write: %2; the rest of the log is not in the file</source>
        <translation>记录文件 %1：无法写入：%2；此后的记录不在文件中</translation>
    </message>
    <message>
        <source>  (fault: dropped, never sent)</source>
        <translation>  （故障：丢弃，未发送）</translation>
    </message>
    <message>
        <source>  (fault: %1 ms late, cut after %2 bytes, the rest %3 ms later)</source>
        <translation>  （故障：延迟 %1 毫秒，在 %2 字节后截断，其余 %3 毫秒后发送）</translation>
    </message>
    <message>
        <source>  (fault: %1 ms late)</source>
        <translation>  （故障：延迟 %1 毫秒）</translation>
    </message>
    <message>
        <source>frame for address %1 ignored: no screen here has it</source>
        <translation>忽略发往地址 %1 的帧：这里没有这个地址的屏</translation>
    </message>
    <message>
        <source>winscreen-sim — simulated window screen — %1</source>
        <translation>winscreen-sim — 模拟窗口屏 — %1</translation>
    </message>
    <message>
        <source>Save log…</source>
        <translation>保存日志…</translation>
    </message>
    <message>
        <source>Save log</source>
        <translation>保存日志</translation>
    </message>
    <message>
        <source>Cannot write %1</source>
        <translation>无法写入 %1</translation>
    </message>
    <message>
        <source>Port %1 · address %2 · length %3 dots · window number %4 · speed %5%6</source>
        <translation>端口 %1 · 地址 %2 · 屏长 %3 点 · 窗口号 %4 · 速度 %5%6</translation>
    </message>
    <message>
        <source> · radio module of kind %1</source>
        <translation> · 无线模块 %1 型</translation>
    </message>
    <message>
        <source>not an IPv4 address: %1</source>
        <translation>不是 IPv4 地址：%1</translation>
    </message>
    <message>
        <source>connection from %1 refused: a tool is connected already</source>
        <translation>拒绝来自 %1 的连接：已有工具连接</translation>
    </message>
    <message>
        <source>the tool closed its connection</source>
        <translation>工具关闭了连接</translation>
    </message>
    <message>
        <source>connection from %1</source>
        <translation>来自 %1 的连接</translation>
    </message>
    <message>
        <source>winscreen-sim: %1</source>
        <translation>winscreen-sim：%1</translation>
    </message>
    <message>
        <source>The second byte of the success reply: 0x32 (default) or 0x61, the other form screens send.</source>
        <translation>修改成功应答的第二个字节：0x32（默认）或 0x61（屏的另一种应答形式）。</translation>
    </message>
    <message>
        <source>--reply-mark: 0x32 or 0x61, not &apos;%1&apos;</source>
        <translation>--reply-mark：应为 0x32 或 0x61，而不是“%1”</translation>
    </message>
    <message>
        <source>the tool&apos;s end was closed with the line still exclusive: exclusive mode cleared</source>
        <translation>工具一端关闭时线路仍处于独占模式：已解除独占</translation>
    </message>
</context>
<context>
    <name>winscreen::site::Site</name>
    <message>
        <source>%1, row %2, column %3: %4</source>
        <translation>%1，第 %2 行，%3 列：%4</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a server: tcp://HOST:PORT or rfc2217://HOST:PORT, the port 1-65535 in plain digits</source>
        <translation>“%1”不是服务器：应为 tcp://主机:端口 或 rfc2217://主机:端口，端口为 1-65535 的纯数字</translation>
    </message>
    <message>
        <source>%1: rows %2 and %3 both name the screen at %4 (%5 in row %2, %6 in row %3)</source>
        <translation>%1：第 %2 行和第 %3 行都指向地址 %4 的屏（第 %2 行 %5，第 %3 行 %6）</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>文件不存在</translation>
    </message>
    <message>
        <source>%1: empty</source>
        <translation>%1：为空</translation>
    </message>
    <message>
        <source>%1, row 1: the column &apos;address&apos; is needed</source>
        <translation>%1，第 1 行：需要“address”列</translation>
    </message>
    <message>
        <source>%1, row %2: no port (a port column or --port)</source>
        <translation>%1，第 %2 行：没有串口（port 列或 --port）</translation>
    </message>
    <message>
        <source>%1, rows %2 and %3: %4 and %5 reach the same server in two ways</source>
        <translation>%1，第 %2 行和第 %3 行：%4 和 %5 以两种方式连到同一台服务器</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>UTF-8 with a byte-order mark</source>
        <translation>带字节顺序标记（BOM）的 UTF-8</translation>
    </message>
    <message>
        <source>UTF-16 (little-endian, with a byte-order mark)</source>
        <translation>UTF-16（小端序，带字节顺序标记）</translation>
    </message>
    <message>
        <source>UTF-16 (big-endian, with a byte-order mark)</source>
        <translation>UTF-16（大端序，带字节顺序标记）</translation>
    </message>
    <message>
        <source>GB18030 (not UTF-8, no byte-order mark)</source>
        <translation>GB18030（不是 UTF-8，没有字节顺序标记）</translation>
    </message>
    <message>
        <source>%1, cells separated by tabs</source>
        <translation>%1，单元格以制表符分隔</translation>
    </message>
    <message>
        <source>%1, cells separated by commas</source>
        <translation>%1，单元格以逗号分隔</translation>
    </message>
    <message>
        <source>an .xlsx workbook, sheet &apos;%1&apos;</source>
        <translation>.xlsx 工作簿，工作表“%1”</translation>
    </message>
    <message>
        <source>%1: --sheet names a workbook&apos;s sheet, and this is no .xlsx workbook</source>
        <translation>%1：--sheet 指的是工作簿中的工作表，而这不是 .xlsx 工作簿</translation>
    </message>
    <message>
        <source>row %1 names the screen at %2 too</source>
        <translation>第 %1 行也指定了地址为 %2 的屏</translation>
    </message>
    <message>
        <source>a quote inside a cell that does not begin with one: quote the whole cell (&quot;...&quot;) or take the quote out</source>
        <translation>引号出现在不以引号开头的单元格中间：请给整个单元格加引号（&quot;...&quot;）或去掉这个引号</translation>
    </message>
    <message>
        <source>more text after the closing quote of a quoted cell</source>
        <translation>带引号的单元格在结束引号之后还有文字</translation>
    </message>
    <message>
        <source>a quote opens this cell and nothing closes it: the rest of the file would be one cell</source>
        <translation>这个单元格以引号开头却没有结束引号：文件的其余部分都会成为这一个单元格</translation>
    </message>
    <message>
        <source>%1: an Excel 97-2003 .xls or an encrypted workbook: save it as .xlsx without a password</source>
        <translation>%1：这是 Excel 97-2003 的 .xls 或加密的工作簿：请不设密码另存为 .xlsx</translation>
    </message>
    <message>
        <source>%1: not a sheet (a CSV or tab-separated text, or an .xlsx workbook): it holds binary bytes</source>
        <translation>%1：不是表格（CSV、制表符分隔的文本或 .xlsx 工作簿）：其中有二进制字节</translation>
    </message>
    <message>
        <source>%1: more than %2 rows</source>
        <translation>%1：超过 %2 行</translation>
    </message>
    <message>
        <source>%1, row %2: more than %3 columns</source>
        <translation>%1，第 %2 行：超过 %3 列</translation>
    </message>
    <message>
        <source>longer than %1 characters</source>
        <translation>超过 %1 个字符</translation>
    </message>
    <message>
        <source>%1, row 1: columns %2 and %3 are both &apos;%4&apos;: a value has one column</source>
        <translation>%1，第 1 行：%2 列和 %3 列都是“%4”：一个值只能有一列</translation>
    </message>
    <message>
        <source>%1, row 1: no column &apos;%2&apos; (a column is named as the command line names its value or as the window captions it: %3)</source>
        <translation>%1，第 1 行：没有“%2”这一列（列名可用命令行的选项名，或窗口上的标题：%3）</translation>
    </message>
    <message>
        <source>an .ods spreadsheet, sheet &apos;%1&apos;</source>
        <translation>.ods 电子表格，工作表“%1”</translation>
    </message>
    <message>
        <source>a template is an .xlsx workbook or a .csv file, not &apos;%1&apos;</source>
        <translation>表格模板只能是 .xlsx 工作簿或 .csv 文件，不能是“%1”</translation>
    </message>
    <message>
        <source>%1 is there already: a template never replaces a file</source>
        <translation>%1 已经存在：表格模板决不覆盖已有的文件</translation>
    </message>
    <message>
        <source>it holds bytes that are no text in its encoding: save it again from the spreadsheet</source>
        <translation>文件里有不属于其编码的字节：请在电子表格里重新保存</translation>
    </message>
    <message>
        <source>its quotes do not close where they should</source>
        <translation>文件里的引号没有在该结束的地方结束</translation>
    </message>
    <message>
        <source>it has no row %1</source>
        <translation>文件里没有第 %1 行</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>the file was changed by another program since it was opened: open it again and mend the cells there</source>
        <translation>打开之后文件已被别的程序改过：请重新打开，再在那里修改</translation>
    </message>
    <message>
        <source>it would be larger than %1 KiB, more than a sheet is read</source>
        <translation>写出后会大于 %1 KiB，超过能读取的表格大小</translation>
    </message>
    <message>
        <source>not run, refused cells: %1</source>
        <translation>未运行，有不能使用的格：%1</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>被中断</translation>
    </message>
    <message>
        <source>; glyph and texts not sent</source>
        <translation>；字模和内容未发送</translation>
    </message>
    <message>
        <source>address %1 -&gt; %2, %3</source>
        <translation>地址 %1 -&gt; %2，%3</translation>
    </message>
    <message>
        <source>glyph %1</source>
        <translation>字模 %1</translation>
    </message>
    <message>
        <source>%1 text(s)</source>
        <translation>%1 条内容</translation>
    </message>
    <message>
        <source>glyph</source>
        <translation>窗口号点阵</translation>
    </message>
    <message>
        <source> not sent</source>
        <translation>未发送</translation>
    </message>
    <message>
        <source>; the server reset the connection at the end: it may not have read them</source>
        <translation>；服务器在结束时重置了连接：可能未读取这些数据</translation>
    </message>
    <message>
        <source>what was written did not all leave</source>
        <translation>已写入的数据未全部发出</translation>
    </message>
    <message>
        <source>the header</source>
        <translation>表头</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>第 %1 行</translation>
    </message>
    <message>
        <source>row %1, column %2 (would read back as &apos;%3&apos;)</source>
        <translation>第 %1 行 %2 列（读回会是“%3”）</translation>
    </message>
    <message>
        <source>it would read back refused (%1); nothing was written</source>
        <translation>写出后读回会被拒绝（%1）；什么都没有写</translation>
    </message>
    <message>
        <source>it would not read back as the cells shown (%1); nothing was written</source>
        <translation>写出后读回与显示的格不同（%1）；什么都没有写</translation>
    </message>
    <message>
        <source>another program saved the file since it was opened (or at the moment of the save): its file is kept, nothing was written; open it again and mend the cells there</source>
        <translation>表格打开之后（或保存的同时）别的程序保存了文件：保留那个程序的文件，什么都没有写；请重新打开，在那里修改</translation>
    </message>
    <message>
        <source>it would be read back as no plain value: %1</source>
        <translation>读回时不是普通的值：%1</translation>
    </message>
    <message>
        <source>it would be read back as &apos;%1&apos;</source>
        <translation>读回会是“%1”</translation>
    </message>
    <message>
        <source>… and %1 more refused cells</source>
        <translation>……另有 %1 个不能使用的格</translation>
    </message>
    <message>
        <source>it has no rows</source>
        <translation>它没有行</translation>
    </message>
    <message>
        <source>; </source>
        <translation>；</translation>
    </message>
</context>
</TS>
