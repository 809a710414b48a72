#pragma once
// Messages of the LAN protocol and the archive that puts them into bytes and takes them out again.
//
// The wire format is fixed by the programs of other installations that talk to us: 32-bit integers
// little-endian; a floating-point number its 8 IEEE 754 bytes, little-endian; a text is its length prefix followed by its characters as code page 1252 bytes, no
// terminator. The prefix is one byte for a length below 255, the byte 0xFF and 2 bytes for 255 to
// 65533, and the bytes 0xFF 0xFF 0xFF and 4 bytes beyond that. There is no other framing: a message
// ends where its last field ends, so a reader can only tell "complete" by decoding it.
//
// Inside the program texts are UTF-8; the archive converts at this boundary in both directions.
//
// A loading archive reads from the bytes that have arrived so far and never throws. Every length is
// checked against a fixed bound before anything is allocated, then against what has arrived. The first
// failure sticks: later reads give 0 and empty texts, and the state says what went wrong:
//   NeedMore  the bytes end inside the message (wait for more and decode again from the start),
//   Bad       the message is malformed or larger than the bounds allow (no amount of data helps).

#include "platform/CString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CArchive {
public:
    // One text of a request is a user name, a password or a path: 4096 bytes hold any of them.
    static constexpr std::size_t kMaxTextBytes = 4096;
    // A whole message; a reader never buffers more than this for one message.
    static constexpr std::size_t kMaxMessageBytes = 16 * 1024;

    struct Limits {
        std::size_t maxTextBytes = kMaxTextBytes;
        std::size_t maxMessageBytes = kMaxMessageBytes;
    };

    enum class State { Ok, NeedMore, Bad };

    // A storing archive: writes into its own buffer (GetStored).
    CArchive();
    // A loading archive over size bytes at data, which must outlive it; by default with the bounds above.
    CArchive(const void* data, std::size_t size);
    CArchive(const void* data, std::size_t size, Limits limits);

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }

    CArchive& operator<<(std::int32_t value);
    CArchive& operator<<(double value);
    CArchive& operator<<(const CString& text);
    CArchive& operator>>(std::int32_t& value);
    CArchive& operator>>(double& value);
    CArchive& operator>>(CString& text);

    // Loading: Ok while every read so far found its bytes.
    State GetState() const { return m_state; }
    // Loading: the bytes read so far (the message's length once the last field is read).
    std::size_t GetConsumed() const { return m_position; }
    // Storing: the bytes written so far.
    const std::string& GetStored() const { return m_stored; }

private:
    // True when count more bytes are there to read; sets the state otherwise.
    bool Need(std::size_t count);
    bool ReadLength(std::size_t& length);

    bool m_loading;
    State m_state = State::Ok;
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    Limits m_limits;
    std::string m_stored;
};

// A message of the LAN protocol: reads itself from a loading archive and writes itself to a storing one.
class CSocketMessage {
public:
    virtual ~CSocketMessage();
    virtual void Serialize(CArchive& archive) = 0;
};

// Code page 1252 at the program's edge. A character without a 1252 form (and every byte that is not
// valid UTF-8) becomes '?'; the five bytes that 1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) read
// as '?' too.
namespace Cp1252 {
std::string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::string_view cp1252);
} // namespace Cp1252
