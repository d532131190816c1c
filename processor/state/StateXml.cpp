#include "processor/state/StateXml.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace StateXml
{
namespace
{
// The same magic number as juce::AudioProcessor::copyXmlToBinary writes.
constexpr juce::uint32 kXmlBinaryMagic = 0x21324356;

// Strict UTF-8 check: no NUL, no overlong forms, no surrogates, nothing above U+10FFFF.
bool isStrictUtf8 (const unsigned char* p, size_t n) noexcept
{
    size_t i = 0;
    while (i < n)
    {
        const auto c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint32 cp = 0;
        juce::uint32 minimum = 0;
        if ((c & 0xe0) == 0xc0) { extra = 1; cp = c & 0x1fu; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; cp = c & 0x0fu; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; cp = c & 0x07u; minimum = 0x10000; }
        else return false;

        if (n - i <= (size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const auto b = p[i + (size_t) k];
            if ((b & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3fu);
        }
        if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

using Ptr = juce::String::CharPointerType;

bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

juce::String readIdentifier (Ptr& p)
{
    const auto start = p;
    while (isIdentifierChar (*p))
        ++p;
    return juce::String (start, p);
}

void skipWhitespace (Ptr& p) noexcept
{
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
}

bool isValidCodePoint (juce::int64 cp) noexcept
{
    return cp > 0 && cp <= 0x10ffff && ! (cp >= 0xd800 && cp <= 0xdfff);
}

// p is on '&'. Accepts the five named entities and numeric references to valid code points.
bool skipEntity (Ptr& p)
{
    ++p;
    const auto start = p;
    int length = 0;
    while (*p != 0 && *p != ';')
    {
        if (++length > 12)
            return false;
        ++p;
    }
    if (*p != ';')
        return false;

    const juce::String name (start, p);
    ++p;

    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
        return true;
    if (! name.startsWithChar ('#') || name.length() < 2)
        return false;

    juce::int64 cp = 0;
    if (name[1] == 'x' || name[1] == 'X')
    {
        if (name.length() < 3 || ! name.substring (2).containsOnly ("0123456789abcdefABCDEF"))
            return false;
        for (auto c : name.substring (2))
            cp = cp * 16 + juce::CharacterFunctions::getHexDigitValue (c);
    }
    else
    {
        if (! name.substring (1).containsOnly ("0123456789"))
            return false;
        for (auto c : name.substring (1))
            cp = cp * 10 + (c - '0');
    }
    return isValidCodePoint (cp);
}

// A structural screen run before juce::XmlDocument sees the text. It accepts the plain XML that
// juce::XmlElement writes (an optional declaration, elements, quoted attributes, text and the
// entities above) and refuses everything that JUCE's parser handles with an assertion, a DTD or
// unbounded recursion: processing instructions, CDATA and DTDs, names JUCE would not
// write, unknown entities and deep nesting. Comments are let through: JUCE skips them, and
// people leave them in preset files they edit by hand. On success `body` points past the
// declaration.
bool screenXmlText (const juce::String& text, Ptr& body)
{
    auto p = text.getCharPointer();
    skipWhitespace (p);

    if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
    {
        const auto end = juce::CharacterFunctions::find (p, juce::CharPointer_ASCII ("?>"));
        if (end.isEmpty())
            return false;
        p = end + 2;
    }
    body = p;

    int depth = 0;
    bool sawRoot = false;

    while (*p != 0)
    {
        const auto c = *p;

        if (c == '&')
        {
            if (! skipEntity (p))
                return false;
            continue;
        }

        if (c != '<')
        {
            ++p;
            continue;
        }

        ++p;
        if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("!--"), 3) == 0)
        {
            // A comment, as people leave in files they edit by hand: skipped whole.
            const auto end = juce::CharacterFunctions::find (p + 3, juce::CharPointer_ASCII ("-->"));
            if (end.isEmpty())
                return false;
            p = end + 3;
            continue;
        }

        if (*p == '/')
        {
            ++p;
            const auto name = readIdentifier (p);
            skipWhitespace (p);
            if (name.isEmpty() || *p != '>' || --depth < 0)
                return false;
            ++p;
            if (depth == 0)
                break;
            continue;
        }

        if (depth == 0 && sawRoot)
            break;

        skipWhitespace (p);
        if (! juce::XmlElement::isValidXmlName (readIdentifier (p)))
            return false;
        sawRoot = true;

        for (;;)
        {
            skipWhitespace (p);
            if (*p == '/' && p[1] == '>')
            {
                p += 2;
                break;
            }
            if (*p == '>')
            {
                ++p;
                if (++depth > kMaxElementDepth)
                    return false;
                break;
            }
            if (! juce::XmlElement::isValidXmlName (readIdentifier (p)))
                return false;
            skipWhitespace (p);
            if (*p != '=')
                return false;
            ++p;
            skipWhitespace (p);
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;
            ++p;
            while (*p != quote)
            {
                if (*p == 0)
                    return false;
                if (*p == '&')
                {
                    if (! skipEntity (p))
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            ++p;
        }

        if (depth == 0)
            break; // an empty root element: the document ends here
    }

    return sawRoot && depth == 0;
}

bool isNameOfBinaryAttribute (const juce::String& name)
{
    return name.startsWith ("base64:") && name.length() > 7;
}
} // namespace

std::unique_ptr<juce::XmlElement> readXmlFromBinary (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kXmlBinaryMagic)
        return {};

    const auto declared = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared == 0 || declared > (juce::uint32) std::numeric_limits<int>::max())
        return {};

    // The text ends at the declared length, at the end of the data or at a zero byte.
    auto length = juce::jmin ((size_t) declared, sizeInBytes - 8);
    if (const auto* zero = static_cast<const unsigned char*> (std::memchr (bytes + 8, 0, length)))
        length = (size_t) (zero - (bytes + 8));

    if (length == 0 || ! isStrictUtf8 (bytes + 8, length))
        return {};

    return parseXmlText (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length));
}

std::unique_ptr<juce::XmlElement> readXmlFromBinary (const juce::MemoryBlock& block)
{
    return readXmlFromBinary (block.getData(), block.getSize());
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    Ptr body = text.getCharPointer();
    if (! screenXmlText (text, body))
        return {};

    // JUCE carries on past some faults (a malformed character reference) and only notes them;
    // any note at all makes the text unusable.
    juce::XmlDocument document { juce::String (body) };
    auto xml = document.getDocumentElement();
    if (document.getLastParseError().isNotEmpty())
        return {};
    return xml;
}

juce::ValueTree valueTreeFromXml (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
        return {};

    juce::ValueTree tree (xml.getTagName());

    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const auto name = xml.getAttributeName (i);
        const auto& value = xml.getAttributeValue (i);

        if (isNameOfBinaryAttribute (name))
        {
            juce::MemoryBlock block;
            if (decodeBlobText (value, block))
            {
                tree.setProperty (name.substring (7), juce::var (block), nullptr);
                continue;
            }
        }
        tree.setProperty (name, value, nullptr);
    }

    for (auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (valueTreeFromXml (*child), nullptr);

    return tree;
}

bool decodeBlobText (const juce::String& text, juce::MemoryBlock& out)
{
    static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    auto p = text.getCharPointer();
    skipWhitespace (p);

    // The byte count: one to ten decimal digits, no sign, at most what an int holds.
    juce::uint64 count = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9')
    {
        if (++digits > 10)
            return false;
        count = count * 10 + (juce::uint64) (*p - '0');
        ++p;
    }
    if (digits == 0 || *p != '.' || count > (juce::uint64) std::numeric_limits<int>::max())
        return false;
    ++p;

    // Every remaining character must come from the alphabet (white space is skipped), and
    // there must be exactly as many as the count needs.
    const auto firstChar = p;
    juce::uint64 numChars = 0;
    for (auto q = firstChar; *q != 0; ++q)
    {
        const auto c = *q;
        if (juce::CharacterFunctions::isWhitespace (c))
            continue;
        if (c >= 128 || std::strchr (alphabet, (int) c) == nullptr)
            return false;
        ++numChars;
    }
    if (numChars != (count * 8 + 5) / 6)
        return false;

    juce::MemoryBlock decoded ((size_t) count, true);
    auto* dest = static_cast<juce::uint8*> (decoded.getData());
    const auto numBits = count * 8;
    juce::uint64 bit = 0;

    for (auto q = firstChar; *q != 0; ++q)
    {
        const auto c = *q;
        if (juce::CharacterFunctions::isWhitespace (c))
            continue;
        const auto value = (int) (std::strchr (alphabet, (int) c) - alphabet);
        for (int b = 0; b < 6; ++b, ++bit)
            if (bit < numBits && ((value >> b) & 1) != 0)
                dest[bit >> 3] = (juce::uint8) (dest[bit >> 3] | (1u << (bit & 7)));
    }

    out.swapWith (decoded);
    return true;
}

juce::ValueTree readStateTree (const juce::MemoryBlock& blob)
{
    if (blob.isEmpty())
        return {};
    if (auto xml = readXmlFromBinary (blob))
        return valueTreeFromXml (*xml);
    return {};
}
} // namespace StateXml
