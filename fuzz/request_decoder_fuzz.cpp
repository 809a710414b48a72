// Arbitrary bytes into the request decoder that the LAN server runs on every connection, and the decoded
// request into the server's answer. Built by scripts/fuzz-request-decoder with clang's libFuzzer; also
// linked as a plain program.
#include "fuzz/FuzzSupport.h"
#include "kalvor/shell/DbServerSocket.h"

#include <cstdint>
#include <cstdlib>

namespace {

const DbServerCredentials kLogin{"Müller", "geheim€", "kalvor", "PostgreSQL", "db.buero", "5433"};

struct FuzzServer : CDbServerSocket {
    using CDbServerSocket::AnswerRequest;
};

CArchive::State Decode(const void* data, std::size_t size, CDbRequest& request)
{
    CArchive in(data, size);
    request.Serialize(in);
    return in.GetState();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDbRequest request;
    CArchive in(data, size);
    request.Serialize(in);
    if (in.GetState() != CArchive::State::Ok) {
        // Nothing of a failed read leaks into the fields beyond the bounds.
        for (const CString* text : {&request.text1, &request.text2, &request.text3})
            Must(text->GetLength() <= static_cast<int>(3 * CArchive::kMaxTextBytes));
        return 0;
    }
    const std::size_t length = in.GetConsumed();
    Must(length >= 11 && length <= size && length <= CArchive::kMaxMessageBytes);

    // Every shorter prefix of a complete message is incomplete: the server waits for the rest instead
    // of answering or dropping a request that is still arriving.
    CDbRequest partial;
    for (const std::size_t n : {std::size_t{0}, length - 1, length / 2, size > 0 ? data[0] % length : 0})
        Must(Decode(data, n, partial) == CArchive::State::NeedMore);

    // What was read, written again and read back, is the same request.
    CArchive out;
    request.Serialize(out);
    CDbRequest again;
    CArchive back(out.GetStored().data(), out.GetStored().size());
    again.Serialize(back);
    Must(back.GetState() == CArchive::State::Ok && back.GetConsumed() == out.GetStored().size());
    Must(again.kind == request.kind && again.flag == request.flag && again.text1 == request.text1
          && again.text2 == request.text2 && again.text3 == request.text3);

    // The answer repeats the kind and grants only the right login.
    FuzzServer server;
    server.SetCredentialsProvider([] { return kLogin; });
    const bool right = request.kind == 0 && request.text1 == kLogin.user.c_str()
                       && request.text2.Str() == kLogin.password && !request.text2.IsEmpty();
    CRequestContext context{"192.0.2.1"};
    auto answer = server.AnswerRequest(std::make_unique<CDbRequest>(request), context);
    const auto& a = static_cast<const CDbRequest&>(*answer);
    Must(a.kind == request.kind);
    Must(a.flag == (right ? 1 : 0));
    Must(a.text1 == (right ? DbServerAnswerPath(kLogin).c_str() : ""));
    Must(a.text2.IsEmpty() && a.text3.IsEmpty());
    return 0;
}
