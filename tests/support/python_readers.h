#pragma once
// Files the program writes read back by Python, as another program would read them: a script
// is passed to python3 -c (so it holds no single quote), and prints JSON with \u escapes so that
// only ASCII crosses the pipe.
#include <cstdio>
#include <string>

namespace rovanta::test {

// Runs python3 on `script` with `arg`; its standard output.
inline std::string RunPython(const std::string& script, const std::string& arg) {
  const std::string command = "python3 -c '" + script + "' '" + arg + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Each cell of the first sheet as {type, value, format, formula}, row by row, and the column
// widths: the value resolved through the shared strings, the format through the cell's style.
inline constexpr const char* kReadXlsx =
    "import json, sys, zipfile\n"
    "import xml.etree.ElementTree as ET\n"
    "m = \"{http://schemas.openxmlformats.org/spreadsheetml/2006/main}\"\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "sheet = ET.fromstring(z.read(\"xl/worksheets/sheet1.xml\"))\n"
    "shared = []\n"
    "if \"xl/sharedStrings.xml\" in z.namelist():\n"
    "    for si in ET.fromstring(z.read(\"xl/sharedStrings.xml\")).iter(m + \"si\"):\n"
    "        shared.append(\"\".join(t.text or \"\" for t in si.iter(m + \"t\")))\n"
    "styles = ET.fromstring(z.read(\"xl/styles.xml\"))\n"
    "codes = {n.get(\"numFmtId\"): n.get(\"formatCode\") for n in styles.iter(m + \"numFmt\")}\n"
    "xfs = [x.get(\"numFmtId\") for x in styles.find(m + \"cellXfs\").findall(m + \"xf\")]\n"
    "rows = []\n"
    "for row in sheet.find(m + \"sheetData\").findall(m + \"row\"):\n"
    "    cells = []\n"
    "    for c in row.findall(m + \"c\"):\n"
    "        t = c.get(\"t\", \"n\")\n"
    "        if t == \"s\":\n"
    "            value = shared[int(c.find(m + \"v\").text)]\n"
    "        elif t == \"inlineStr\":\n"
    "            value = \"\".join(x.text or \"\" for x in c.iter(m + \"t\"))\n"
    "        else:\n"
    "            value = c.find(m + \"v\").text\n"
    "        cells.append({\"type\": t, \"value\": value, \"format\": codes.get(xfs[int(c.get(\"s\", \"0\"))], \"\"),\n"
    "                      \"formula\": c.find(m + \"f\") is not None})\n"
    "    rows.append(cells)\n"
    "cols = [float(c.get(\"width\")) for c in sheet.iter(m + \"col\")]\n"
    "print(json.dumps({\"rows\": rows, \"cols\": cols}))\n";

}  // namespace rovanta::test
