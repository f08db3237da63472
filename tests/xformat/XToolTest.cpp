// velmora-x dump: the object tree on success, the error with its position on failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "TestSupport.h"

namespace velmora {
namespace {

// "2>&1" folds the tool's errors into the same pipe, so `output` holds the tree and any error
// together, replacing what it held before.
int RunTool(const std::string& args, std::string& output) {
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen((std::string(VELMORA_XTOOL) + " " + args + " 2>&1").c_str(), "r"),
                                          pclose);
  char buf[4096];
  output.clear();
  while (size_t n = std::fread(buf, 1, sizeof buf, p.get())) output.append(buf, n);
  // release() keeps the deleter from closing the pipe a second time; pclose itself is needed here
  // for the exit status.
  return WEXITSTATUS(pclose(p.release()));
}

TEST(XToolTest, DumpsTheTreeOrNamesTheError) {
  test::TempDir dir;
  std::ofstream(dir.File("good.x")) << "xof 0303txt 0032\nFrame Root {\n Frame Child { }\n}\n";
  std::ofstream(dir.File("bad.x")) << "xof 0303txt 0032\nVector A { 1; 2; 3; }\n\nVector B { 1; 2 3; }\n";
  std::string out;
  EXPECT_EQ(RunTool("dump " + dir.File("good.x"), out), 0);
  EXPECT_EQ(out, "Frame Root\n  Frame Child\n");
  EXPECT_EQ(RunTool("dump " + dir.File("bad.x"), out), 1);
  EXPECT_NE(out.find("Vector A x=1.000000 y=2.000000 z=3.000000"), std::string::npos) << out;
  EXPECT_NE(out.find(":4: expected ';' or ','"), std::string::npos) << out;
  EXPECT_EQ(RunTool("dump " + dir.File("missing.x"), out), 1);
  EXPECT_EQ(RunTool("", out), 2);
}

}  // namespace
}  // namespace velmora
