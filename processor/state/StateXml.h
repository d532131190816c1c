#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Readers for state data that comes from outside the process (host projects, the state
// clipboard, slot blobs restored from either, preset files). They accept what this plug-in writes
// and refuse, without exceptions, huge allocations or JUCE assertions, what JUCE's own readers
// would choke on.
namespace StateXml
{
// Deepest element nesting accepted; this plug-in's own documents are three levels deep.
inline constexpr int kMaxElementDepth = 16;

// The XML inside a block written by juce::AudioProcessor::copyXmlToBinary (magic number,
// length, UTF-8 text). Returns nullptr when the block is not such a block, the text is not
// valid UTF-8, nests too deeply or is not well-formed.
std::unique_ptr<juce::XmlElement> readXmlFromBinary (const void* data, size_t sizeInBytes);
std::unique_ptr<juce::XmlElement> readXmlFromBinary (const juce::MemoryBlock& block);

// The document element of XML text, parsed by juce::XmlDocument only after a screen of the
// text: nullptr when it nests too deeply, holds a DTD, a processing instruction, CDATA, an
// unknown entity or a name JUCE would not write, or does not parse without error. Comments are
// allowed.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// The same conversion as juce::ValueTree::fromXml, except that text elements are skipped and
// binary ("base64:") attributes are decoded with decodeBlobText, so a lying byte count cannot
// throw or allocate.
juce::ValueTree valueTreeFromXml (const juce::XmlElement& xml);

// Decodes the text form of juce::MemoryBlock::toBase64Encoding (byte count, ".", six bits per
// character). The count is accepted only when it is a plain decimal number that matches the
// number of encoded characters; anything else gives false and leaves `out` unchanged.
bool decodeBlobText (const juce::String& text, juce::MemoryBlock& out);

// The tree stored in a slot blob, or an invalid tree when the blob does not parse.
juce::ValueTree readStateTree (const juce::MemoryBlock& blob);
} // namespace StateXml
