// Each test service answers on 127.0.0.1 with the credentials that
// tests/services.sh exports.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "support/services.h"

namespace {

TEST(Services, PostgresAnswersAQuery) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_PG_HOST");
  TW_REQUIRE_SERVICE(port, "TW_TEST_PG_PORT");
  TW_REQUIRE_SERVICE(user, "TW_TEST_PG_USER");
  TW_REQUIRE_SERVICE(password, "TW_TEST_PG_PASSWORD");
  TW_REQUIRE_SERVICE(db, "TW_TEST_PG_DB");
  const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
  const char* values[] = {host.c_str(), port.c_str(), user.c_str(), password.c_str(), db.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  PGresult* res = PQexec(conn, "SELECT current_setting('server_version_num')::int / 10000");
  ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(conn);
  EXPECT_STREQ(PQgetvalue(res, 0, 0), "15");
  PQclear(res);
  PQfinish(conn);
}

TEST(Services, MariaDbAnswersAQuery) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_MYSQL_HOST");
  TW_REQUIRE_SERVICE(port, "TW_TEST_MYSQL_PORT");
  TW_REQUIRE_SERVICE(user, "TW_TEST_MYSQL_USER");
  TW_REQUIRE_SERVICE(password, "TW_TEST_MYSQL_PASSWORD");
  TW_REQUIRE_SERVICE(db, "TW_TEST_MYSQL_DB");
  MYSQL* conn = mysql_init(nullptr);
  ASSERT_NE(conn, nullptr);
  ASSERT_NE(mysql_real_connect(conn, host.c_str(), user.c_str(), password.c_str(), db.c_str(),
                               static_cast<unsigned>(std::stoul(port)), nullptr, 0),
            nullptr)
      << mysql_error(conn);
  ASSERT_EQ(mysql_query(conn, "SELECT 40 + 2"), 0) << mysql_error(conn);
  MYSQL_RES* res = mysql_store_result(conn);
  ASSERT_NE(res, nullptr);
  MYSQL_ROW row = mysql_fetch_row(res);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row[0], "42");
  mysql_free_result(res);
  mysql_close(conn);
}

TEST(Services, RedisAnswersPing) {
  TW_REQUIRE_SERVICE(host, "TW_TEST_REDIS_HOST");
  TW_REQUIRE_SERVICE(port, "TW_TEST_REDIS_PORT");
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
  ASSERT_EQ(inet_pton(AF_INET, host.c_str(), &addr.sin_addr), 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string ping = "*1\r\n$4\r\nPING\r\n";
  ASSERT_EQ(write(fd, ping.data(), ping.size()), static_cast<ssize_t>(ping.size()));
  char buf[16] = {};
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "+PONG\r\n");
}

size_t collect(char* data, size_t size, size_t nmemb, void* out) {
  static_cast<std::string*>(out)->append(data, size * nmemb);
  return size * nmemb;
}

TEST(Services, S3ListsBuckets) {
  TW_REQUIRE_SERVICE(endpoint, "TW_TEST_S3_ENDPOINT");
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, (endpoint + "/").c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  ASSERT_EQ(curl_easy_perform(curl), CURLE_OK);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  EXPECT_EQ(status, 200);
  EXPECT_NE(body.find("ListAllMyBucketsResult"), std::string::npos) << body;
}

}  // namespace
