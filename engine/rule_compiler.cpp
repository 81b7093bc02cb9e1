// The rule compiler: patterns -> NFA (Thompson) -> character classes -> DFA
// (subset construction) -> merged equivalent states (Moore refinement).
#include "engine/rule_compiler.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <string>

namespace vorn {

namespace {

using ByteSet = std::bitset<256>;

// A node has either one byte transition (byteSet and target) or up to two epsilon edges. That
// limit holds because a fragment's exit gets its edges just once, when the fragment is joined into
// a larger one.
struct NfaNode {
  int epsilon[2] = {-1, -1};
  int byteSet = -1;  // index into Nfa::sets; -1: no byte transition
  int target = -1;
  // 0 means the node accepts nothing, so rule numbers must start at 1 to be recorded by
  // SubsetConstruction.
  int acceptRule = 0;
};

struct Nfa {
  std::vector<NfaNode> nodes;
  std::vector<ByteSet> sets;

  int AddNode() {
    nodes.emplace_back();
    return static_cast<int>(nodes.size()) - 1;
  }
  void AddEpsilon(int from, int to) {
    NfaNode& node = nodes[from];
    if (node.epsilon[0] < 0) {
      node.epsilon[0] = to;
    } else if (node.epsilon[1] < 0) {
      node.epsilon[1] = to;
    } else {
      throw PatternError("internal: node with three epsilon edges");
    }
  }
};

// A piece of the NFA with one entry and one exit; the exit has no edges yet.
struct Fragment {
  int start;
  int end;
};

// Makes matching ignore ASCII case: 'A' is 65 and 'a' is 97, hence the 32. The set {k} becomes {K,
// k}; bytes that are not letters stay as they are.
ByteSet FoldCase(ByteSet set) {
  for (int c = 'A'; c <= 'Z'; ++c) {
    if (set[c] || set[c + 32]) {
      set[c] = true;
      set[c + 32] = true;
    }
  }
  return set;
}

// Recursive-descent parser of the pattern notation of rules.h, building
// Thompson fragments as it goes. Each use of a macro parses its pattern anew,
// so every use gets its own states.
class PatternParser {
 public:
  PatternParser(Nfa& nfa, std::span<const PatternMacro> macros)
      : nfa_(nfa), macros_(macros) {}

  // Re-entrant, because Macro calls it in the middle of another pattern: text, position and depth
  // are saved here and put back before returning, so the outer pattern goes on right after the
  // macro's name. The depth limit also ends a macro that names itself, directly or through others.
  Fragment Parse(std::string_view pattern, int depth = 0) {
    if (depth > 16) throw PatternError("macros nested too deeply");
    std::string_view savedText = text_;
    size_t savedPos = pos_;
    int savedDepth = depth_;
    text_ = pattern;
    pos_ = 0;
    depth_ = depth;
    Fragment result = Alternation();
    SkipBlanks();
    // Alternation stops only at the end of the text or at a ')', so what is left over here is a
    // parenthesis that was never opened.
    if (pos_ != text_.size()) Fail("unexpected character");
    text_ = savedText;
    pos_ = savedPos;
    depth_ = savedDepth;
    return result;
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw PatternError(std::string(what) + " at " + std::to_string(pos_) +
                       " in pattern: " + std::string(text_));
  }

  // Blanks separate parts of a pattern and mean nothing. Literals and sets read text_ directly
  // instead of through Peek, so a blank inside them counts as a character.
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }

  char Peek() { return AtEnd() ? '\0' : text_[pos_]; }

  // Each '|' wraps what was read so far and the next sequence in a new start and end node, so a
  // chain of alternatives nests to the left. An empty side is accepted and matches the empty text.
  Fragment Alternation() {
    Fragment left = Sequence();
    while (Peek() == '|') {
      ++pos_;
      Fragment right = Sequence();
      int start = nfa_.AddNode();
      int end = nfa_.AddNode();
      nfa_.AddEpsilon(start, left.start);
      nfa_.AddEpsilon(start, right.start);
      nfa_.AddEpsilon(left.end, end);
      nfa_.AddEpsilon(right.end, end);
      left = {start, end};
    }
    return left;
  }

  // Starts from a lone node that is both entry and exit, so that an empty sequence is already a
  // valid fragment and the first part needs no special case.
  Fragment Sequence() {
    int node = nfa_.AddNode();
    Fragment result{node, node};
    while (!AtEnd() && Peek() != '|' && Peek() != ')') {
      Fragment next = Repetition();
      nfa_.AddEpsilon(result.end, next.start);
      result.end = next.end;
    }
    return result;
  }

  // The operator is read without skipping blanks, so it must directly follow its atom: after a
  // blank, Atom would meet the '*' and fail. Operators may be stacked, each wrapping the result of
  // the one before.
  Fragment Repetition() {
    Fragment atom = Atom();
    for (;;) {
      char op = pos_ < text_.size() ? text_[pos_] : '\0';
      if (op != '*' && op != '+' && op != '?') return atom;
      ++pos_;
      int start = nfa_.AddNode();
      int end = nfa_.AddNode();
      nfa_.AddEpsilon(start, atom.start);
      // The edge from start to end lets the atom be skipped, which '+' forbids; the edge back to
      // atom.start lets it repeat, which '?' forbids. '*' gets both.
      if (op != '+') nfa_.AddEpsilon(start, end);
      if (op != '?') nfa_.AddEpsilon(atom.end, atom.start);
      nfa_.AddEpsilon(atom.end, end);
      atom = {start, end};
    }
  }

  Fragment Atom() {
    char c = Peek();
    if (c == '(') {
      ++pos_;
      Fragment inner = Alternation();
      if (Peek() != ')') Fail("missing )");
      ++pos_;
      return inner;
    }
    if (c == '\'') return Literal();
    if (c == '[') return Set();
    if (IsNameChar(c)) return Macro();
    Fail("unexpected character");
  }

  static bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }

  // One character of a literal or set, escapes resolved.
  unsigned char Char() {
    if (pos_ >= text_.size()) Fail("pattern ends inside a literal or set");
    char c = text_[pos_++];
    if (c != '\\') return static_cast<unsigned char>(c);
    if (pos_ >= text_.size()) Fail("pattern ends after a backslash");
    char e = text_[pos_++];
    switch (e) {
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'f': return '\f';
      case 'x': {
        if (pos_ + 2 > text_.size()) Fail("short \\x escape");
        // Takes exactly two characters: \x41 is 65, the letter A, and in \x412 the 2 is a
        // character of its own.
        int value = std::stoi(std::string(text_.substr(pos_, 2)), nullptr, 16);
        pos_ += 2;
        return static_cast<unsigned char>(value);
      }
      // Any other escaped character stands for itself, which is how a quote gets into a literal
      // and a ']' or '-' into a set.
      default: return static_cast<unsigned char>(e);
    }
  }

  Fragment ByteSetFragment(const ByteSet& set) {
    nfa_.sets.push_back(set);
    int start = nfa_.AddNode();
    int end = nfa_.AddNode();
    nfa_.nodes[start].byteSet = static_cast<int>(nfa_.sets.size()) - 1;
    nfa_.nodes[start].target = end;
    return {start, end};
  }

  // Chains one byte set per character, each folded, so 'or' also matches OR and Or. The closing
  // quote is looked for before Char runs, so an escaped quote is consumed there and does not end
  // the literal.
  Fragment Literal() {
    ++pos_;  // opening quote
    int node = nfa_.AddNode();
    Fragment result{node, node};
    while (pos_ < text_.size() && text_[pos_] != '\'') {
      ByteSet set;
      set[Char()] = true;
      Fragment piece = ByteSetFragment(FoldCase(set));
      nfa_.AddEpsilon(result.end, piece.start);
      result.end = piece.end;
    }
    if (pos_ >= text_.size()) Fail("unclosed literal");
    ++pos_;  // closing quote
    if (result.start == result.end) Fail("empty literal");
    return result;
  }

  Fragment Set() {
    ++pos_;  // [
    bool negated = pos_ < text_.size() && text_[pos_] == '^';
    if (negated) ++pos_;
    ByteSet set;
    while (pos_ < text_.size() && text_[pos_] != ']') {
      unsigned char low = Char();
      unsigned char high = low;
      // A '-' makes a range only when something other than the closing bracket follows it: [a-z]
      // is a range, while [a-] holds the two characters a and '-'.
      if (pos_ + 1 < text_.size() && text_[pos_] == '-' && text_[pos_ + 1] != ']') {
        ++pos_;
        high = Char();
        if (high < low) Fail("reversed range");
      }
      // The counter is an int because high may be 255; an unsigned char would wrap to 0 and never
      // end the loop.
      for (int b = low; b <= high; ++b) set[b] = true;
    }
    if (pos_ >= text_.size()) Fail("unclosed set");
    ++pos_;  // ]
    // Folding must come before negation. [^a] folds to {A, a} and then excludes both; flipped
    // first, the set would contain A, and folding would bring a back in.
    set = FoldCase(set);
    if (negated) set.flip();
    if (set.none()) Fail("empty set");
    return ByteSetFragment(set);
  }

  Fragment Macro() {
    size_t begin = pos_;
    while (pos_ < text_.size() && (IsNameChar(text_[pos_]))) ++pos_;
    std::string_view name = text_.substr(begin, pos_ - begin);
    for (const PatternMacro& macro : macros_) {
      if (macro.name == name) return Parse(macro.pattern, depth_ + 1);
    }
    // Moves back to the start of the name so that the error message points at it.
    pos_ = begin;
    Fail("unknown macro");
  }

  Nfa& nfa_;
  std::span<const PatternMacro> macros_;
  std::string_view text_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// Splits the 256 byte values into classes: two bytes share a class when no
// byte set of the NFA tells them apart. Classes are numbered from 1 in the
// order of their smallest byte; 0 is left for the end of the buffer.
std::array<int, 256> ComputeClasses(const Nfa& nfa, int& classCount) {
  std::array<int, 256> cls{};
  // Each set splits every class into its members inside and outside the set. With the sets {A, a}
  // and all letters, the first pass gives class 1 to A and a and 0 to the rest; the second keeps
  // those and gives the other letters class 2.
  for (const ByteSet& set : nfa.sets) {
    std::map<std::pair<int, bool>, int> split;
    for (int b = 0; b < 256; ++b) {
      auto key = std::make_pair(cls[b], bool(set[b]));
      auto [it, inserted] = split.emplace(key, static_cast<int>(split.size()));
      cls[b] = it->second;
    }
  }
  std::map<int, int> renumber;
  for (int b = 0; b < 256; ++b) {
    auto [it, inserted] =
        renumber.emplace(cls[b], static_cast<int>(renumber.size()) + 1);
    cls[b] = it->second;
  }
  // The extra one counts the reserved class 0, so valid class numbers are 1 to classCount - 1.
  classCount = static_cast<int>(renumber.size()) + 1;
  return cls;
}

using NodeSet = std::vector<int>;  // sorted NFA node numbers

// Adds to set, in place, the nodes reachable over epsilon edges. seen is scratch space shared
// between calls: it must be all zero on entry and is zeroed again for the touched nodes before
// returning. The set is sorted at the end because it serves as a map key, where the same nodes in
// another order would count as a different state.
void Close(const Nfa& nfa, NodeSet& set, std::vector<char>& seen) {
  std::vector<int> work(set.begin(), set.end());
  // The incoming nodes must be distinct, since only nodes added below are checked for duplicates.
  // They are: each byte transition has its own target node and each rule its own start.
  for (int n : set) seen[n] = 1;
  while (!work.empty()) {
    int n = work.back();
    work.pop_back();
    for (int e : nfa.nodes[n].epsilon) {
      if (e >= 0 && !seen[e]) {
        seen[e] = 1;
        set.push_back(e);
        work.push_back(e);
      }
    }
  }
  for (int n : set) seen[n] = 0;
  std::sort(set.begin(), set.end());
}

// The DFA before its final numbering.
struct RawDfa {
  int classCount = 0;
  std::vector<std::vector<int>> next;          // [state][class], class 0 unused
  std::vector<std::vector<uint8_t>> accepts;   // rules, ascending
  std::array<int, kStartConditionCount> start{};
  int jam = 0;
};

RawDfa SubsetConstruction(const Nfa& nfa, const std::vector<int>& ruleStart,
                          std::span<const ScanRule> rules,
                          const std::array<int, 256>& cls, int classCount) {
  RawDfa dfa;
  dfa.classCount = classCount;
  std::vector<int> classByte(classCount, -1);  // one representative byte
  // Runs downwards so that the smallest byte of each class is the one that stays. Entry 0 remains
  // -1 and is not used, as the loops over classes start at 1.
  for (int b = 255; b >= 0; --b) classByte[cls[b]] = b;

  std::map<NodeSet, int> index;
  std::vector<NodeSet> sets;
  std::vector<char> seen(nfa.nodes.size(), 0);
  auto stateOf = [&](NodeSet set) {
    Close(nfa, set, seen);
    auto [it, inserted] = index.emplace(set, static_cast<int>(sets.size()));
    if (inserted) sets.push_back(std::move(set));
    return it->second;
  };

  // The empty node set is the jam state: it accepts nothing and each byte leads back to it.
  // Created first, it is raw state 0.
  dfa.jam = stateOf({});
  for (int c = 0; c < kStartConditionCount; ++c) {
    NodeSet starts;
    for (size_t r = 0; r < rules.size(); ++r) {
      if (rules[r].condition == c || rules[r].condition == kAllConditions) {
        starts.push_back(ruleStart[r]);
      }
    }
    dfa.start[c] = stateOf(std::move(starts));
  }

  // sets grows while this loop walks it, until no move yields a new set. sets[s] is indexed afresh
  // instead of held by reference, because stateOf may append and reallocate the vector.
  for (size_t s = 0; s < sets.size(); ++s) {
    std::vector<int> row(classCount, dfa.jam);
    for (int k = 1; k < classCount; ++k) {
      int byte = classByte[k];
      NodeSet moved;
      for (int n : sets[s]) {
        const NfaNode& node = nfa.nodes[n];
        if (node.byteSet >= 0 && nfa.sets[node.byteSet][byte]) {
          moved.push_back(node.target);
        }
      }
      row[k] = stateOf(std::move(moved));
    }
    std::vector<uint8_t> accepts;
    for (int n : sets[s]) {
      // The whole list of accepted rules is kept, not just the lowest, and it ends up in the
      // automaton's acceptList.
      if (nfa.nodes[n].acceptRule) accepts.push_back(nfa.nodes[n].acceptRule);
    }
    std::sort(accepts.begin(), accepts.end());
    dfa.next.push_back(std::move(row));
    dfa.accepts.push_back(std::move(accepts));
  }
  return dfa;
}

// Moore refinement: states with the same accepted rules whose transitions
// lead into the same blocks, class by class, are merged.
std::vector<int> EquivalentStates(const RawDfa& dfa, int& blockCount) {
  size_t n = dfa.next.size();
  std::vector<int> block(n);
  {
    std::map<std::vector<int>, int> byAccepts;
    for (size_t s = 0; s < n; ++s) {
      std::vector<int> key(dfa.accepts[s].begin(), dfa.accepts[s].end());
      auto [it, inserted] =
          byAccepts.emplace(std::move(key), static_cast<int>(byAccepts.size()));
      block[s] = it->second;
    }
    blockCount = static_cast<int>(byAccepts.size());
  }
  // A signature begins with the state's own block, so blocks can split but never join, and an
  // unchanged count means nothing split. If states 0 and 1 share block 0 and state 2 is block 1,
  // and on some class 0 goes to 2 but 1 goes to 0, then 0 and 1 part and the count rises from 2 to
  // 3.
  for (;;) {
    std::map<std::vector<int>, int> bySignature;
    std::vector<int> refined(n);
    for (size_t s = 0; s < n; ++s) {
      std::vector<int> signature;
      signature.reserve(dfa.classCount + 1);
      signature.push_back(block[s]);
      for (int k = 1; k < dfa.classCount; ++k) {
        signature.push_back(block[dfa.next[s][k]]);
      }
      auto [it, inserted] = bySignature.emplace(
          std::move(signature), static_cast<int>(bySignature.size()));
      refined[s] = it->second;
    }
    int count = static_cast<int>(bySignature.size());
    block = std::move(refined);
    if (count == blockCount) return block;
    blockCount = count;
  }
}

}  // namespace

Automaton CompileRules(std::span<const ScanRule> rules,
                       std::span<const PatternMacro> macros) {
  Nfa nfa;
  PatternParser parser(nfa, macros);
  std::vector<int> ruleStart;
  for (const ScanRule& rule : rules) {
    Fragment fragment = parser.Parse(rule.pattern);
    nfa.nodes[fragment.end].acceptRule = RuleNumber(rule.rule);
    ruleStart.push_back(fragment.start);
  }

  int classCount = 0;
  std::array<int, 256> cls = ComputeClasses(nfa, classCount);
  // The count includes class 0, so the highest class number is at most 255 and fits the uint8_t
  // entries of byteClass.
  if (classCount > 256) throw PatternError("too many character classes");
  RawDfa raw = SubsetConstruction(nfa, ruleStart, rules, cls, classCount);

  int blockCount = 0;
  std::vector<int> block = EquivalentStates(raw, blockCount);
  if (blockCount >= kEndOfBufferTarget) throw PatternError("too many states");

  // One representative raw state per block.
  std::vector<int> representative(blockCount, -1);
  for (size_t s = 0; s < block.size(); ++s) {
    // Any member would do: after refinement, the states of a block accept the same rules and move
    // to the same blocks.
    if (representative[block[s]] < 0) representative[block[s]] = static_cast<int>(s);
  }
  int jamBlock = block[raw.jam];
  auto stops = [&](int b) {
    const std::vector<int>& row = raw.next[representative[b]];
    for (int k = 1; k < classCount; ++k) {
      if (block[row[k]] != jamBlock) return false;
    }
    return true;
  };

  // Final numbers, each group in the order the states are reached from the
  // start states: the states that can go on and accept nothing, those that
  // can go on and accept, then the states that stop a match. The matching
  // loop tells the three apart by comparing a row offset with two bounds.
  auto accepts = [&](int b) { return !raw.accepts[representative[b]].empty(); };
  // Stopping takes precedence over accepting: the state after the last character of a fixed word
  // that nothing extends is in group 2 although it accepts.
  auto group = [&](int b) { return stops(b) ? 2 : accepts(b) ? 1 : 0; };
  std::vector<int> order;
  std::vector<char> placed(blockCount, 0);
  std::array<int, 3> groupStart{};
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass repeats the same breadth-first walk but places only its own group. With 5 states
    // in group 0 and 3 in group 1, groupStart becomes {0, 5, 8}.
    groupStart[pass] = static_cast<int>(order.size());
    std::vector<int> queue;
    for (int c = 0; c < kStartConditionCount; ++c) queue.push_back(block[raw.start[c]]);
    std::vector<char> visited(blockCount, 0);
    for (size_t i = 0; i < queue.size(); ++i) {
      int b = queue[i];
      if (visited[b]) continue;
      visited[b] = 1;
      if (!placed[b] && group(b) == pass) {
        placed[b] = 1;
        order.push_back(b);
      }
      for (int k = 1; k < classCount; ++k) {
        queue.push_back(block[raw.next[representative[b]][k]]);
      }
    }
  }
  std::vector<int> number(blockCount, -1);
  for (size_t i = 0; i < order.size(); ++i) number[order[i]] = static_cast<int>(i);
  if (number[jamBlock] < 0) {  // no state leads to the jam state
    // The jam state is itself a stop state, so appending it keeps the last group contiguous.
    number[jamBlock] = static_cast<int>(order.size());
    order.push_back(jamBlock);
  }
  // A stop state other than the jam state accepts: one that accepted
  // nothing would have been merged with the jam state.
  for (int b : order) {
    if (stops(b) && b != jamBlock && !accepts(b)) {
      throw PatternError("internal: a stop state that accepts nothing");
    }
  }

  Automaton a;
  a.classCount = classCount;
  while ((1 << a.rowShift) < classCount) ++a.rowShift;
  a.stateCount = static_cast<int>(order.size());
  // Table entries are row offsets, not state numbers. Rows are padded to a power of two: 20
  // classes give a shift of 5 and rows of 32 entries. Offsets must stay below kEndOfBufferTarget,
  // which the table uses as a marker.
  if ((a.stateCount << a.rowShift) >= kEndOfBufferTarget) {
    throw PatternError("automaton too large for 16-bit row offsets");
  }
  a.firstAcceptState = groupStart[1];
  a.firstStopState = groupStart[2];
  a.jamState = static_cast<uint16_t>(number[jamBlock]);
  for (int b = 0; b < 256; ++b) a.byteClass[b] = static_cast<uint8_t>(cls[b]);
  // The class the rules gave byte 0 must be saved before the next line overwrites it with the
  // end-of-buffer class.
  a.nulClass = a.byteClass[0];
  a.byteClass[0] = kEndOfBufferClass;
  for (int c = 0; c < kStartConditionCount; ++c) {
    a.startState[c] = static_cast<uint16_t>(number[block[raw.start[c]]]);
  }
  // Filling with the jam row also covers the padding columns past classCount, which the loop below
  // does not write.
  a.next.assign(static_cast<size_t>(a.stateCount) << a.rowShift, a.Row(a.jamState));
  // The rules of state s lie in acceptList from acceptBegin[s] up to but excluding acceptBegin[s +
  // 1], hence one entry more than there are states. Lists {}, {3} and {3, 7} give 0, 0, 1, 3.
  a.acceptBegin.push_back(0);
  for (int s = 0; s < a.stateCount; ++s) {
    int rawState = representative[order[s]];
    uint16_t* row = &a.next[a.Row(s)];
    row[kEndOfBufferClass] = kEndOfBufferTarget;
    for (int k = 1; k < classCount; ++k) {
      // Goes from raw target state to its block, to the block's final number, to that state's row
      // offset.
      row[k] = a.Row(number[block[raw.next[rawState][k]]]);
    }
    for (uint8_t rule : raw.accepts[rawState]) a.acceptList.push_back(rule);
    a.acceptBegin.push_back(static_cast<uint16_t>(a.acceptList.size()));
  }
  return a;
}

}  // namespace vorn
