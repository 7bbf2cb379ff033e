// The table of fixed-result calls.
#include "FixedCases.h"

#include <cstdint>
#include <cstring>

using namespace macrohost;

namespace {

// Local builders that keep the table rows short; missing is the value used for an argument left
// out.
MacroValue I(std::int64_t v) { return MacroValue::ofInt(v); }
MacroValue T(const char *v) { return MacroValue::ofText(v); }
MacroValue P(const void *p) { return MacroValue::ofPointer(p); }
const MacroValue missing = MacroValue::missing();

// Every other field keeps its default, and givesFixedResult compares all fields, so a row's
// defaults are part of its expectation.
ReturnEvent returns(ReturnOp op, std::int64_t integer = 0)
{
    ReturnEvent e;
    e.op = op;
    e.integer = integer;
    return e;
}

ReturnEvent returnsText(const char *text)
{
    ReturnEvent e;
    e.op = ReturnOp::String;
    e.text = text;
    return e;
}

// ReturnEvent holds a void *, so the constant address is cast only to be stored and compared.
ReturnEvent returnsPointer(const void *p)
{
    ReturnEvent e;
    e.op = ReturnOp::Pointer;
    e.pointer = const_cast<void *>(p);
    return e;
}

ReturnEvent returnsDouble(double v)
{
    ReturnEvent e;
    e.op = ReturnOp::Double;
    e.real = v;
    return e;
}

} // namespace

// tmpfile can fail and leave stream null, so the destructor closes it only when it was opened.
FixedScratch::FixedScratch() : stream(std::tmpfile()) {}

FixedScratch::~FixedScratch()
{
    if (stream)
        std::fclose(stream);
}

std::vector<FixedCase> fixedCases(FixedScratch &s)
{
    // The fixed results are -1 for a stream call without a stream, 0 for a read or write that
    // moves nothing, and 1 for feof and ferror without a stream.
    const ReturnEvent minusOne = returns(ReturnOp::Int, -1);
    const ReturnEvent zero = returns(ReturnOp::Int, 0);
    const ReturnEvent one = returns(ReturnOp::Int, 1);
    // f, a and b are valid operands taken from the scratch, so each row has one bad input. The
    // returned rows hold these pointers and stay valid only while s lives.
    FILE *f = s.stream;
    unsigned char *a = s.a;
    unsigned char *b = s.b;
    // Rows pin down which check wins. memcmp without a first block gives -1, yet with a count of
    // -1 the same null block gives 0, so the count decides first. memcpy and memmove without a
    // source return the destination a, and fwrite still gives 0 with INT32_MIN as its count.
    return {
        // stdio
        {"fopen without path", "fopen", {missing, T("r")}, returnsPointer(nullptr)},
        {"fopen without mode", "fopen", {T("/nonexistent/should-not-be-touched"), missing}, returnsPointer(nullptr)},
        {"fclose without stream", "fclose", {P(nullptr)}, minusOne},
        {"fputs without stream", "fputs", {T("text"), P(nullptr)}, minusOne},
        {"fgets without stream", "fgets", {P(nullptr), I(10)}, returnsText("")},
        {"fread without buffer", "fread", {P(nullptr), I(1), I(1), P(f)}, zero},
        {"fread without stream", "fread", {P(a), I(1), I(1), P(nullptr)}, zero},
        {"fread of size 0", "fread", {P(a), I(0), I(5), P(f)}, zero},
        {"fread of count 0", "fread", {P(a), I(5), I(0), P(f)}, zero},
        {"fread of negative size", "fread", {P(a), I(-1), I(5), P(f)}, zero},
        {"fread of negative count", "fread", {P(a), I(5), I(-3), P(f)}, zero},
        {"fread with missing count", "fread", {P(a), I(1), missing, P(f)}, zero},
        {"fwrite without data", "fwrite", {P(nullptr), I(1), I(1), P(f)}, zero},
        {"fwrite without stream", "fwrite", {P(a), I(1), I(1), P(nullptr)}, zero},
        {"fwrite of size 0", "fwrite", {P(a), I(0), I(5), P(f)}, zero},
        {"fwrite of negative count", "fwrite", {P(a), I(5), I(-1), P(f)}, zero},
        {"fwrite of the smallest count", "fwrite", {P(a), I(1), I(INT32_MIN), P(f)}, zero},
        {"fgetc without stream", "fgetc", {P(nullptr)}, minusOne},
        {"fputc without stream", "fputc", {I('a'), P(nullptr)}, minusOne},
        {"feof without stream", "feof", {P(nullptr)}, one},
        {"ferror without stream", "ferror", {P(nullptr)}, one},
        {"fflush without stream", "fflush", {P(nullptr)}, minusOne},
        {"rewind without stream", "rewind", {P(nullptr)}, returns(ReturnOp::Void)},
        {"fseek without stream", "fseek", {P(nullptr), I(0), I(SEEK_SET)}, minusOne},
        {"ftell without stream", "ftell", {P(nullptr)}, returns(ReturnOp::Int64, -1)},
        {"fclose with missing stream", "fclose", {missing}, minusOne},
        // time
        {"localtime without tm", "localtime", {I(0), P(nullptr)}, minusOne},
        {"gmtime without tm", "gmtime", {I(0), P(nullptr)}, minusOne},
        {"mktime without tm", "mktime", {P(nullptr)}, returns(ReturnOp::Int64, -1)},
        {"strftime without format", "strftime", {missing, P(&s.tm)}, returnsText("")},
        {"strftime without tm", "strftime", {T("%Y"), P(nullptr)}, returnsText("")},
        {"asctime without tm", "asctime", {P(nullptr)}, returnsText("")},
        // string
        {"memcpy without source", "memcpy", {P(a), P(nullptr), I(4)}, returnsPointer(a)},
        {"memcpy without destination", "memcpy", {P(nullptr), P(b), I(4)}, returnsPointer(nullptr)},
        {"memcpy of count 0", "memcpy", {P(a), P(b), I(0)}, returnsPointer(a)},
        {"memcpy of negative count", "memcpy", {P(a), P(b), I(-5)}, returnsPointer(a)},
        {"memmove without source", "memmove", {P(a), P(nullptr), I(4)}, returnsPointer(a)},
        {"memmove of negative count", "memmove", {P(a), P(b), I(-1)}, returnsPointer(a)},
        {"memset without destination", "memset", {P(nullptr), I(0), I(4)}, returnsPointer(nullptr)},
        {"memset of negative count", "memset", {P(a), I(1), I(-1)}, returnsPointer(a)},
        {"memset of count 0", "memset", {P(a), I(1), I(0)}, returnsPointer(a)},
        {"memcmp of two missing blocks", "memcmp", {P(nullptr), P(nullptr), I(5)}, zero},
        {"memcmp without first block", "memcmp", {P(nullptr), P(b), I(5)}, minusOne},
        {"memcmp without second block", "memcmp", {P(a), P(nullptr), I(5)}, one},
        {"memcmp of count 0", "memcmp", {P(a), P(b), I(0)}, zero},
        {"memcmp of negative count", "memcmp", {P(nullptr), P(b), I(-1)}, zero},
        // stdlib
        {"atoi without text", "atoi", {missing}, zero},
        {"atof without text", "atof", {missing}, returnsDouble(0.0)},
        {"strtol without text", "strtol", {missing, I(10)}, returns(ReturnOp::Int64, 0)},
    };
}

::testing::AssertionResult givesFixedResult(const FixedCase &c, const CallResult &result)
{
    // The checks run in order: a thrown exception, then frame faults, then exactly one return
    // operation, and only then the value.
    if (result.exception)
        return ::testing::AssertionFailure() << c.label << ": threw " << *result.exception;
    if (!result.faults.empty())
        return ::testing::AssertionFailure() << c.label << ": " << result.faults.front();
    if (result.returns.size() != 1)
        return ::testing::AssertionFailure() << c.label << ": " << result.returns.size() << " return operations";
    const ReturnEvent &got = result.only();
    const ReturnEvent &want = c.expected;
    // All fields must match, so a return with the right op but a stray text or pointer fails. text
    // compares as an optional, so an absent text equals only another absent one.
    const bool same = got.op == want.op && got.integer == want.integer && got.real == want.real &&
                      got.text == want.text && got.pointer == want.pointer;
    // Prints the op as its number and shows all four values, since which one differs is not
    // recorded.
    if (!same)
        return ::testing::AssertionFailure()
               << c.label << ": gave op " << static_cast<int>(got.op) << " value " << got.integer << " / "
               << got.real << " / " << (got.text ? *got.text : "(null)") << " / " << got.pointer;
    return ::testing::AssertionSuccess();
}
