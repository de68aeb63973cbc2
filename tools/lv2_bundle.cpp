// Writes the plug-in bundle's description from the voice-field table and
// the example banks: manifest.ttl, tavrel.ttl (ports, the fields also as
// patch parameters, the bank property)
// and presets.ttl (every example voice as a preset).
//
//   tavrel_lv2_ttl OUT_DIR BINARY BANK...    the banks in program order
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instrument/factory_voices.h"
#include "plugin/plugin_core.h"
#include "plugin/plugin_uris.h"

namespace {

// Turns the voice-field table and the given bank files into the three Turtle texts of an LV2
// bundle. main joins the banks into one byte block, has it read into a PluginBankSet, then builds
// and writes the manifest, the plug-in description and the presets in that order. The texts refer
// to one another by URI and port symbol, so the field symbols, field URIs and preset URIs come
// from shared helpers. Field values and ranges are written in their shown form, not the stored
// one, so defaults, limits and preset values have to use the same conversion.
constexpr const char* kPrefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work:  <http://lv2plug.in/ns/ext/worker#> .\n"
    "@prefix log:   <http://lv2plug.in/ns/ext/log#> .\n\n";

// A name as Turtle's string holds it.
std::string Quoted(const std::string& text) {
  // Quotes and backslashes get a backslash before them. Bytes outside printable ASCII become a
  // question mark one by one, so a two-byte UTF-8 letter gives two; the text a"b comes out as
  // "a\"b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    out += c;
  }
  return out + "\"";
}

// The range a host shows: a LEVEL as the editor prints it (99 loudest).
struct ShownRange {
  int lowest, highest;
};

// An inverse level is shown as kLevelSilent minus the stored value, which reverses the order, so
// the stored maximum gives the lowest shown value. A stored range of 0 to kLevelSilent has its
// ends trade places and is shown as 0 to kLevelSilent again.
ShownRange ShownRangeOf(VoiceFieldId id) {
  const VoiceField& f = kVoiceFields[id];
  if (f.display == FieldDisplay::LevelInverse) return {kLevelSilent - f.max, kLevelSilent - f.min};
  return {f.min, f.max};
}

// The lines a field's port and its parameter share: default, range, the
// choices' names.
std::string FieldValueText(VoiceFieldId id, const char* indent) {
  // The text stops after the comment string without a terminator, because a port closes it with a
  // bracket and a parameter with a full stop.
  const VoiceField& f = kVoiceFields[id];
  const ShownRange range = ShownRangeOf(id);
  const std::string in = indent;
  // The default is the first factory voice's value, converted for display so that it falls on the
  // same scale as the minimum and maximum below.
  std::string t =
      in + "lv2:default " + std::to_string(ShownFieldValue(kFactoryVoices[0], id)) + " ;\n";
  t += in + "lv2:minimum " + std::to_string(range.lowest) + " ;\n";
  t += in + "lv2:maximum " + std::to_string(range.highest) + " ;\n";
  if (f.kind == FieldKind::Choice) {
    t += in + "lv2:scalePoint ";
    // Both ends are included, and a comma joins the points until the last one closes the list. A
    // switch from 0 to 1 gives OFF with value 0, a comma, then ON with value 1 and a semicolon.
    for (int v = f.min; v <= f.max; ++v) {
      const std::string name =
          f.display == FieldDisplay::Switch ? (v ? "ON" : "OFF") : "FORM " + std::to_string(v);
      t += "[ rdfs:label " + Quoted(name) + " ; rdf:value " + std::to_string(v) + " ]";
      t += v < f.max ? " , " : " ;\n";
    }
  }
  return t + in + "rdfs:comment " + Quoted(kFieldGroupNames[static_cast<int>(f.group)]);
}

// The symbol is what a preset uses to find this port, so it must come from PluginFieldSymbol here
// as it does in PresetsText. It goes in without escaping, while the label passes through Quoted.
std::string FieldPortText(VoiceFieldId id, int index) {
  char symbol[32];
  char label[48];
  PluginFieldSymbol(id, symbol, sizeof symbol);
  PluginFieldLabel(id, label, sizeof label);
  std::string t = "\t\t[\n\t\t\ta lv2:InputPort , lv2:ControlPort ;\n";
  t += "\t\t\tlv2:index " + std::to_string(index) + " ;\n";
  t += "\t\t\tlv2:symbol \"" + std::string(symbol) + "\" ;\n";
  t += "\t\t\tlv2:name " + Quoted(label) + " ;\n";
  t += "\t\t\tlv2:portProperty lv2:integer";
  if (kVoiceFields[id].kind == FieldKind::Choice) t += " , lv2:enumeration";
  t += " ;\n";
  return t + FieldValueText(id, "\t\t\t") + "\n\t\t]";
}

// The same field as a patch parameter, which the plug-in can tell the host
// it changed (after a program change, a voice message, a preset).
std::string FieldParameterText(VoiceFieldId id) {
  // The URI must match the one PluginText lists under patch:writable, or the host could not link
  // the parameter to the plug-in.
  char uri[kPluginFieldUriMax];
  char label[48];
  PluginFieldUri(id, uri, sizeof uri);
  PluginFieldLabel(id, label, sizeof label);
  std::string t = "<" + std::string(uri) + ">\n\ta lv2:Parameter ;\n";
  t += "\trdfs:label " + Quoted(label) + " ;\n\trdfs:range atom:Int ;\n";
  return t + FieldValueText(id, "\t") + " .\n\n";
}

// The binary name is pasted between angle brackets as a URI relative to the bundle, so it must
// hold no spaces or other characters a Turtle URI forbids.
std::string PluginText(const char* binary) {
  std::string t = kPrefixes;
  // The scale points use rdf:value, a prefix the shared block lacks, so it is declared here before
  // the first field is written.
  t += "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n";
  t += "<" + std::string(kPluginBankUri) + ">\n\ta lv2:Parameter ;\n";
  t += "\trdfs:label \"Bank file\" ;\n\trdfs:range atom:Path .\n\n";
  for (int i = 0; i < kVoiceFieldCount; ++i) t += FieldParameterText(static_cast<VoiceFieldId>(i));
  t += "<" + std::string(kPluginUri) + ">\n\ta lv2:Plugin , lv2:InstrumentPlugin ;\n";
  t += "\tdoap:name \"Tavrel FM instrument\" ;\n\tdoap:license "
       "<http://usefulinc.com/doap/licenses/gpl> ;\n";
  t += "\tlv2:binary <" + std::string(binary) + "> ;\n";
  t += "\tlv2:project <" + std::string(kPluginUri) + "#project> ;\n";
  t += "\tlv2:requiredFeature urid:map ;\n";
  t += "\tlv2:optionalFeature lv2:hardRTCapable , work:schedule , log:log ;\n";
  t += "\tlv2:extensionData work:interface , state:interface ;\n";
  // The bank property comes first without a comma, which lets each field in the loop put its own
  // comma in front.
  t += "\tpatch:writable <" + std::string(kPluginBankUri) + ">";
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    char uri[kPluginFieldUriMax];
    PluginFieldUri(static_cast<VoiceFieldId>(i), uri, sizeof uri);
    t += " ,\n\t\t<" + std::string(uri) + ">";
  }
  t += " ;\n";
  t += "\tlv2:port\n";
  t +=
      "\t\t[\n\t\t\ta lv2:InputPort , atom:AtomPort ;\n\t\t\tatom:bufferType atom:Sequence ;\n"
      "\t\t\tatom:supports midi:MidiEvent , patch:Message ;\n\t\t\tlv2:designation lv2:control ;\n"
      "\t\t\tlv2:index 0 ;\n\t\t\tlv2:symbol \"control\" ;\n\t\t\tlv2:name \"MIDI in\"\n\t\t] , [\n"
      "\t\t\ta lv2:OutputPort , atom:AtomPort ;\n\t\t\tatom:bufferType atom:Sequence ;\n"
      "\t\t\tatom:supports patch:Message ;\n\t\t\tlv2:designation lv2:control ;\n"
      "\t\t\tlv2:index 1 ;\n\t\t\tlv2:symbol \"notify\" ;\n\t\t\tlv2:name \"Notify\"\n\t\t] , [\n"
      "\t\t\ta lv2:OutputPort , lv2:AudioPort ;\n\t\t\tlv2:index 2 ;\n"
      "\t\t\tlv2:symbol \"out_left\" ;\n\t\t\tlv2:name \"Left\"\n\t\t] , [\n"
      "\t\t\ta lv2:OutputPort , lv2:AudioPort ;\n\t\t\tlv2:index 3 ;\n"
      "\t\t\tlv2:symbol \"out_right\" ;\n\t\t\tlv2:name \"Right\"\n\t\t] , [\n"
      "\t\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\t\tlv2:index 4 ;\n"
      "\t\t\tlv2:symbol \"latency\" ;\n\t\t\tlv2:name \"Latency\" ;\n"
      "\t\t\tlv2:designation lv2:latency ;\n\t\t\tlv2:portProperty lv2:reportsLatency , "
      "lv2:integer , pprop:notOnGUI ;\n\t\t\tlv2:minimum 0 ;\n\t\t\tlv2:maximum 0\n\t\t] ,\n";
  for (int i = 0; i < kVoiceFieldCount; ++i) {
    // The fixed ports above take indexes 0 to 4, so kPortFirstField has to be 5 for the numbering
    // to run on without a gap. The last field ends with a full stop, which closes the whole
    // plug-in statement.
    t += FieldPortText(static_cast<VoiceFieldId>(i), kPortFirstField + i);
    t += i + 1 < kVoiceFieldCount ? " ,\n" : " .\n";
  }
  t +=
      "\n<" + std::string(kPluginUri) + "#project>\n\ta doap:Project ;\n\tdoap:name \"Tavrel\" .\n";
  return t;
}

// The manifest and the presets text both name a preset through this function; a difference between
// them would leave the manifest's entry without its data.
std::string PresetUri(int program) {
  return std::string(kPluginUri) + "#preset" + std::to_string(program);
}

// Programs are numbered from 0 straight through the set, and the label puts that number before the
// voice name.
std::string PresetsText(const PluginBankSet& set) {
  std::string t = kPrefixes;
  for (int p = 0; p < set.count; ++p) {
    const VoiceSlot& voice = set.voices[p];
    const std::string name(voice.name.View());
    t += "<" + PresetUri(p) + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + kPluginUri + "> ;\n";
    t += "\trdfs:label " + Quoted(std::to_string(p) + " " + name) + " ;\n\tlv2:port ";
    for (int i = 0; i < kVoiceFieldCount; ++i) {
      char symbol[32];
      PluginFieldSymbol(static_cast<VoiceFieldId>(i), symbol, sizeof symbol);
      // Preset values are the shown ones, as the port ranges are; a stored inverse level here
      // would load as a different loudness.
      t += "[ lv2:symbol \"" + std::string(symbol) + "\" ; pset:value " +
           std::to_string(ShownFieldValue(voice.data, static_cast<VoiceFieldId>(i))) + " ]";
      t += i + 1 < kVoiceFieldCount ? " ,\n\t\t" : " .\n\n";
    }
  }
  return t;
}

// A host reads the manifest first and follows its seeAlso links to the other two files, so each
// preset must be announced here to be found.
std::string ManifestText(const char* binary, const PluginBankSet& set) {
  std::string t = kPrefixes;
  t += "<" + std::string(kPluginUri) + ">\n\ta lv2:Plugin , lv2:InstrumentPlugin ;\n";
  t += "\tlv2:binary <" + std::string(binary) + "> ;\n\trdfs:seeAlso <tavrel.ttl> .\n\n";
  for (int p = 0; p < set.count; ++p)
    t += "<" + PresetUri(p) + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + kPluginUri +
         "> ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
  return t;
}

// A path that cannot be opened leaves the stream failed, so the result is false. Binary mode keeps
// the line ends as written on every platform.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT_DIR BINARY BANK...\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<uint8_t> bytes;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
    // Each bank is appended to the bytes before it, so the order of the arguments decides the
    // program numbers.
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
  }
  static PluginBankSet set;
  if (!ReadPluginBankBytes(bytes.data(), bytes.size(), true, set)) {
    std::fprintf(stderr, "%s: the banks hold no voice\n", argv[0]);
    return 1;
  }
  // The first failed write stops the rest, and files written before it stay in the directory.
  const bool ok = WriteText(dir + "/manifest.ttl", ManifestText(argv[2], set)) &&
                  WriteText(dir + "/tavrel.ttl", PluginText(argv[2])) &&
                  WriteText(dir + "/presets.ttl", PresetsText(set));
  if (!ok) std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], dir.c_str());
  return ok ? 0 : 1;
}
