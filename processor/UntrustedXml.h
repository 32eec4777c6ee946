#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** XML from outside (a host's state blob, a preset file someone sent) parsed with JUCE's
    XmlDocument, minus the ways a crafted document can crash or hang that parser:

    - invalid UTF-8: JUCE's string iterator skips a lead byte's continuation bytes unchecked, so a
      stray lead byte swallows a quote or steps past the end of the text. Each invalid sequence
      becomes U+FFFD first; markup is ASCII, so valid documents are untouched.
    - a DOCTYPE: JUCE expands its entities recursively and can read SYSTEM entities from files,
      so a self-referencing entity overflows the stack and "/dev/zero" never ends. Nothing we
      write has one, so a document with a DTD is refused.
    - a processing instruction other than the leading declaration: inside an element JUCE's
      parser loops forever on it. The writer never puts one there, so it is refused.
    - an '&' that no ';' follows: a final "&#x" steps JUCE's parser past the end of the text.
      The writer never produces one, so it is refused.
    - deep nesting: the parser recurses once per open element. A document may open at most
      maxOpenTags elements that have content (empty elements such as <P .../> are free), which
      bounds the depth well inside any host thread's stack.

    A document in which an element repeats an attribute name is not XML and is refused too: JUCE
    would keep both, and a restored state would read one and save the other.

    The text ends at maxBytes or at the first 0 byte. Returns nullptr when the text is refused or
    does not parse. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* utf8, size_t maxBytes);

/** Reads at most maxPresetFileBytes of a regular file (a pipe, a device or a longer file is refused),
    honours a byte-order mark, and parses the text as parseUntrustedXml does. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

constexpr int maxOpenTags = 256;
constexpr juce::int64 maxPresetFileBytes = 64 * 1024 * 1024;
