#pragma once

// The running text of the prediction model: files of several sources, each read in its own
// format as plain text (paragraphs apart by blank lines), and each source held to a share of the
// tokens, so that no single kind of English outweighs the rest.

#include <cstdint>
#include <string>
#include <vector>

namespace zorvo::modeltext {

enum class Format {
    kPlain,  // running text; blank lines and "%" lines (fortune files) end a paragraph
    kBrown,  // tagged corpus text: "word/tag" tokens
    kMail,   // a mail message: the body without headers, quoted lines, markup or footers
    kJson,   // a JSON array of sentences, or objects whose "text" field holds the text
};

// "plain", "brown", "mail", "json"; false for any other name.
bool ParseFormat(const std::string& name, Format* format);

// The text of one file as plain running text.
std::string ToPlainText(const std::string& bytes, Format format);

// The number of blank-separated tokens of a text.
uint64_t CountTokens(const std::string& text);

// The first `tokens` tokens of a text, paragraph breaks kept.
std::string FirstTokens(const std::string& text, uint64_t tokens);

// For each source with `available` tokens and a largest share `cap` (0 to 1) of the whole, how
// many tokens to take: as many as possible while every source stays within its share. The caps
// must add up to at least 1 for every source to be used up to its cap.
std::vector<uint64_t> BalanceShares(const std::vector<uint64_t>& available,
                                    const std::vector<double>& caps);

}  // namespace zorvo::modeltext
