// Which answer a name stands for and which fields it carries.
#include "SemAnswer.h"

#include "SemProtocol.h"

namespace sem {

namespace {
// Stores `value` through `store`, or marks the answer malformed when it is missing.
template <typename T, typename Store>
void fill(Answer &answer, const std::optional<T> &value, Store store)
{
    // Each caller sets the kind before calling fill, so a missing field overwrites that kind with
    // Malformed.
    if (value)
        store(*value);
    else
        answer.kind = Answer::Kind::Malformed;
}
} // namespace

Answer decodeAnswer(const MessageView &message)
{
    // The default kind is Unsupported, so a name that commandFromName does not know returns with
    // only the name and body length set.
    Answer answer;
    answer.name = message.name.toByteArray();
    answer.bodyLength = message.bodyLength;
    const std::optional<Command> command = commandFromName(message.name);
    if (!command)
        return answer;
    auto storeText = [&](const QByteArray &text) { answer.text = text; };
    // numberFromText turns unparsable or non-finite text into 0, so a well-formed field can still
    // yield number 0.
    auto storeNumber = [&](const QByteArray &text) { answer.number = numberFromText(text); };
    switch (*command) {
    // The body is not read here, so any body length gives DataPortRegistered.
    case Command::TcpRegDataPort: // its integer is not used
        answer.kind = Answer::Kind::DataPortRegistered;
        break;
    case Command::ScScanXY:
        answer.kind = Answer::Kind::ScanStarted;
        break;
    case Command::DtEnumDetectors:
        answer.kind = Answer::Kind::DetectorList;
        // The detector list is kept as one text, as received up to its first zero byte.
        fill(answer, decodeText(message.body), storeText);
        break;
    case Command::TcpGetVersion:
        answer.kind = Answer::Kind::Version;
        fill(answer, decodeText(message.body), storeText);
        break;
    case Command::TcpGetSWVersion:
        answer.kind = Answer::Kind::SoftwareVersion;
        fill(answer, decodeText(message.body), storeText);
        break;
    case Command::StgGetPosition:
        answer.kind = Answer::Kind::StagePosition;
        // All five stage fields must be present, otherwise the answer becomes Malformed.
        fill(answer, decodeStagePosition(message.body), [&](const StagePosition &p) { answer.stage = p; });
        break;
    case Command::GetViewField:
        answer.kind = Answer::Kind::ViewField;
        fill(answer, decodeText(message.body), storeNumber);
        break;
    case Command::GetWD:
        answer.kind = Answer::Kind::WorkingDistance;
        fill(answer, decodeText(message.body), storeNumber);
        break;
    case Command::DtGetGainBlack:
        answer.kind = Answer::Kind::GainBlack;
        // Both texts must be present; the first is stored as the gain and the second as the black.
        fill(answer, decodeTextPair(message.body), [&](const std::pair<QByteArray, QByteArray> &texts) {
            answer.text = texts.first;
            answer.second = texts.second;
        });
        break;
    // Known names that are not listed here keep the Unsupported kind.
    default: // names the client only sends
        break;
    }
    return answer;
}

} // namespace sem
