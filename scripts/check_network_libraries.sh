#!/usr/bin/env bash
# Lists every library the core host, the search service and the core library link, and fails when
# any of them can talk to a network: HTTP, TLS, DNS, socket frameworks and GIO (which brings
# sockets, resolvers, TLS and proxies). The window's WebKitGTK links libsoup; that is the window's,
# not the core's.
# Usage: scripts/check_network_libraries.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
core="$build/libsorvane_core.a"
programs=(sorvane-core sorvane-search-provider)
for program in "${programs[@]}"; do
  [[ -x $build/$program ]] || { echo "build $build first: $build/$program is missing" >&2; exit 2; }
done
[[ -f $core ]] || { echo "build $build first: $core is missing" >&2; exit 2; }

networking='lib(curl|soup|ssl|ssl3|gnutls|nss3|nspr4|ssh|ssh2|nghttp2|nghttp3|ngtcp2|quiche|websockets|zmq|cares|resolv|ldap|lber|rtmp|proxy|microhttpd|uv|event|event_core|grpc|grpc\+\+|gio-2\.0|boost_system|boost_asio|cpprest|PocoNet)([.-]|$)'
# Calls that only networking code makes; a static library could hide them.
network_calls='^(getaddrinfo|gethostbyname|gethostbyname_r|getnameinfo|inet_pton|inet_ntop|inet_addr|res_n?query|res_search)(@.*)?$|asio::'

found=0
report() {  # kind, name
  if [[ $2 =~ $networking ]]; then
    echo "NETWORK $1: $2"; found=1
  else
    echo "        $1: $2"
  fi
}

for program in "${programs[@]}"; do
  echo "== shared libraries of $program (ldd, with everything they pull in)"
  while read -r name _; do
    [[ -n $name ]] && report shared "$name"
  done < <(ldd "$build/$program" | awk '{print $1}' | sort -u)

  echo "== libraries on the link line of $program"
  link_line=$( (cd "$build" && ninja -t commands "$program" 2>/dev/null | tail -n 1) ||
    cat "$build/CMakeFiles/$program.dir/link.txt")
  for token in $link_line; do
    case $token in
      -l*) report link "lib${token#-l}" ;;
      *.a|*.so|*.so.*) report link "$(basename "$token")" ;;
    esac
  done
done

echo "== networking calls in the core library and the programs"
for binary in "$core" "${programs[@]/#/$build/}"; do
  calls=$(nm -C -u "$binary" 2>/dev/null | awk '{print $NF}' | grep -E "$network_calls" | sort -u || true)
  if [[ -n $calls ]]; then
    echo "NETWORK calls in $(basename "$binary"): $calls"; found=1
  fi
done

if [[ $found -ne 0 ]]; then
  echo "The core, the core host or the search service can talk to a network; the status record's network_libraries would be false no more." >&2
  exit 1
fi
echo "No networking library or call in the core, the core host or the search service."
