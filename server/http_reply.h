#pragma once
// The replies this server writes, shared by the connections and the replies kept ready.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>
#include <string_view>

#include "server/leaderboard.h"

namespace tc::server {

boost::beast::http::response<boost::beast::http::string_body> makeHttpResponse(unsigned status,
                                                                               std::string_view contentType,
                                                                               std::string body, unsigned version);

// The whole HTTP/1.1 keep-alive reply, as a connection would write it.
SharedReply makeSharedReply(unsigned status, std::string_view contentType, std::string body);
// The same bytes for a 200, put together by hand: what most replies are, a few times faster.
SharedReply makeOkReply(std::string_view contentType, std::string_view body);

}  // namespace tc::server
