#include "processor/UntrustedXml.h"

#include <cstring>
#include <set>
#include <string>

#include <sys/stat.h>

namespace
{
bool isContinuation (unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

/** The bytes up to the first 0 or maxBytes, with every sequence that is not well-formed UTF-8
    (stray continuation, truncated or overlong sequence, surrogate, beyond U+10FFFF) replaced by
    U+FFFD. */
std::string validUtf8 (const char* text, size_t maxBytes)
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    const auto n = text != nullptr ? ::strnlen (text, maxBytes) : 0;
    std::string out;
    out.reserve (n);

    for (size_t i = 0; i < n;)
    {
        const auto c = s[i];
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte

        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }

        bool ok = length > 0 && i + length <= n;

        if (ok && length > 1)
        {
            ok = s[i + 1] >= low && s[i + 1] <= high;
            for (size_t k = 2; ok && k < length; ++k)
                ok = isContinuation (s[i + k]);
        }

        if (ok)
        {
            out.append (text + i, length);
            i += length;
        }
        else
        {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }

    return out;
}

bool isNameOrSpaceByte (unsigned char c)
{
    // Bytes of multi-byte UTF-8 sequences (>= 0x80) are never markup.
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'
           || c == '-' || c == ':' || c == '.' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'
           || c == '\v';
}

/** Counts every '>' that could open an element's content, an upper bound on the parser's
    recursion depth whatever quoting or comments the text holds. A '>' right after '/' ends an
    empty element and one that ends "</name" closes an element; neither can start content. */
bool opensAtMost (const std::string& text, int limit)
{
    int opened = 0;

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '>')
            continue;

        if (i > 0 && text[i - 1] == '/')
            continue;

        auto j = i;
        while (j > 0 && isNameOrSpaceByte ((unsigned char) text[j - 1]))
            --j;

        if (j >= 2 && text[j - 1] == '/' && text[j - 2] == '<')
            continue;

        if (++opened > limit)
            return false;
    }

    return true;
}

/** An '&' with no ';' after it. A final "&#x" plus hex digits steps JUCE's parser past the end of
    the text; the writer never produces such an '&' ("&amp;" and friends always end in ';'). */
bool hasUnterminatedReference (const std::string& text)
{
    const auto lastAmpersand = text.rfind ('&');
    return lastAmpersand != std::string::npos && text.find (';', lastAmpersand) == std::string::npos;
}

/** A processing instruction anywhere but at the head. Inside an element JUCE skips it as white
    space, then rolls back to read text, which stops at its '<' without moving: an endless loop.
    The writer's only one is the leading XML declaration. */
bool hasInnerProcessingInstruction (const std::string& text)
{
    const auto start = text.find_first_not_of (" \t\r\n");
    const auto first = text.find ("<?");

    if (first == std::string::npos)
        return false;

    return first != start || text.find ("<?", first + 2) != std::string::npos;
}

bool hasDoctype (const std::string& text)
{
    static const std::string needle = "<!doctype";

    for (size_t i = 0; i + needle.size() <= text.size(); ++i)
    {
        size_t k = 0;
        while (k < needle.size() && std::tolower ((unsigned char) text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return true;
    }

    return false;
}
/** Whether some element names an attribute twice. JUCE keeps both; a ValueTree then reads the
    first and writes back the last, so a restored state would change on its next save. */
bool repeatsAnAttribute (const juce::XmlElement& element)
{
    std::set<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! names.insert (element.getAttributeName (i)).second)
            return true;

    for (auto* child : element.getChildIterator())
        if (repeatsAnAttribute (*child)) // depth is bounded by maxOpenTags
            return true;

    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* utf8, size_t maxBytes)
{
    const auto text = validUtf8 (utf8, maxBytes);

    if (text.empty() || hasDoctype (text) || hasInnerProcessingInstruction (text) || hasUnterminatedReference (text)
        || ! opensAtMost (text, maxOpenTags))
        return nullptr;

    auto xml = juce::parseXML (juce::String (juce::CharPointer_UTF8 (text.c_str())));

    if (xml != nullptr && repeatsAnAttribute (*xml))
        return nullptr;

    return xml;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file)
{
    // A named pipe or device would block the reader until someone writes to it.
    struct stat info;
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return nullptr;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return nullptr;

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxPresetFileBytes + 1);

    if ((juce::int64) data.getSize() > maxPresetFileBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();

    if (size >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        const auto text = juce::String::createStringFromData (bytes, (int) size);
        return parseUntrustedXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    const size_t bom = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3 : 0;
    return parseUntrustedXml (bytes + bom, size - bom);
}
