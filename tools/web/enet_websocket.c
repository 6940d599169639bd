/* ENet's socket layer for a browser page, in place of the library's unix.c:
 * a page has no UDP sockets, so each ENet socket is a WebSocket to the
 * page's own server (ws(s)://HOST/ws of the page's address), and one binary
 * message carries one datagram, both ways.
 *
 * Every datagram goes over the socket's one WebSocket, whatever address it
 * is sent to: the server is the game's only partner here (its rendezvous
 * and its relay alike). Every datagram received appears to come from the
 * address the last one was sent to, the server's as the game names it, so
 * that ENet's check of a peer's address holds. Every host name resolves to
 * one placeholder address standing for the page's server.
 *
 * Datagrams sent before the WebSocket is open wait for it; those received
 * wait in a queue until ENet reads them. Both queues are bounded, and what
 * does not fit is dropped, as a full UDP buffer drops it. Nothing here
 * blocks: a wait returns at once (the page's frames are the game's loop). */
#define ENET_BUILDING_LIB 1
#include <emscripten.h>
#include <emscripten/websocket.h>
#include <stdlib.h>
#include <string.h>

#include "enet/enet.h"

/* 192.0.2.1 (an address for documentation, never a real host). */
#define PAGE_SERVER_IP 0xC0000201u
#define MAX_SOCKETS 8
#define MAX_QUEUED 1024
#define MAX_DATAGRAM 4096
/* The port a socket bound to port 0 names as its own. */
#define FIRST_EPHEMERAL_PORT 49152

typedef struct Datagram {
  struct Datagram* next;
  size_t size;
  enet_uint8 bytes[];
} Datagram;

typedef struct {
  Datagram *head, *tail;
  int count;
} Queue;

typedef struct {
  int used;
  EMSCRIPTEN_WEBSOCKET_T ws;
  int open;
  int closed; /* the WebSocket closed or failed: nothing more comes or goes */
  enet_uint16 port;
  ENetAddress peer; /* where the last datagram was sent */
  Queue inbox, outbox;
} Socket;

static Socket sockets[MAX_SOCKETS];
static enet_uint32 timeBase = 0;

/* ws:// or wss:// as the page was served, its host and port, /ws. */
EM_JS(char*, px_enet_websocket_url, (void), {
  var url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/ws';
  var size = lengthBytesUTF8(url) + 1;
  var at = _malloc(size);
  stringToUTF8(url, at, size);
  return at;
});

static Socket* SocketOf(ENetSocket s) {
  return s >= 0 && s < MAX_SOCKETS && sockets[s].used ? &sockets[s] : NULL;
}

static int Push(Queue* q, const void* data, size_t size) {
  if (q->count >= MAX_QUEUED || size > MAX_DATAGRAM) return 0;
  Datagram* d = (Datagram*)malloc(sizeof(Datagram) + size);
  if (!d) return 0;
  d->next = NULL;
  d->size = size;
  memcpy(d->bytes, data, size);
  if (q->tail) q->tail->next = d;
  else q->head = d;
  q->tail = d;
  ++q->count;
  return 1;
}

static Datagram* Pop(Queue* q) {
  Datagram* d = q->head;
  if (!d) return NULL;
  q->head = d->next;
  if (!q->head) q->tail = NULL;
  --q->count;
  return d;
}

static void Clear(Queue* q) {
  Datagram* d;
  while ((d = Pop(q)) != NULL) free(d);
}

static EM_BOOL OnOpen(int type, const EmscriptenWebSocketOpenEvent* e, void* user) {
  (void)type;
  (void)e;
  Socket* s = (Socket*)user;
  s->open = 1;
  Datagram* d;
  while ((d = Pop(&s->outbox)) != NULL) {
    emscripten_websocket_send_binary(s->ws, d->bytes, (uint32_t)d->size);
    free(d);
  }
  return EM_TRUE;
}

static EM_BOOL OnMessage(int type, const EmscriptenWebSocketMessageEvent* e, void* user) {
  (void)type;
  Socket* s = (Socket*)user;
  if (!e->isText) Push(&s->inbox, e->data, e->numBytes);
  return EM_TRUE;
}

// A closed or failed WebSocket: what waits to go out is dropped, as UDP would.
static EM_BOOL Lost(Socket* s) {
  s->open = 0;
  s->closed = 1;
  Clear(&s->outbox);
  return EM_TRUE;
}

static EM_BOOL OnClose(int type, const EmscriptenWebSocketCloseEvent* e, void* user) {
  (void)type;
  (void)e;
  return Lost((Socket*)user);
}

static EM_BOOL OnError(int type, const EmscriptenWebSocketErrorEvent* e, void* user) {
  (void)type;
  (void)e;
  return Lost((Socket*)user);
}

int enet_initialize(void) { return emscripten_websocket_is_supported() ? 0 : -1; }

void enet_deinitialize(void) {}

enet_uint32 enet_host_random_seed(void) { return (enet_uint32)(emscripten_get_now() * 1000.0); }

enet_uint32 enet_time_get(void) { return (enet_uint32)emscripten_get_now() - timeBase; }

void enet_time_set(enet_uint32 newTimeBase) { timeBase = (enet_uint32)emscripten_get_now() - newTimeBase; }

int enet_address_set_host_ip(ENetAddress* address, const char* name) {
  struct in_addr in;
  if (inet_pton(AF_INET, name, &in) != 1) return -1;
  address->host = in.s_addr;
  return 0;
}

int enet_address_set_host(ENetAddress* address, const char* name) {
  if (!name || !*name) return -1;
  address->host = ENET_HOST_TO_NET_32(PAGE_SERVER_IP);
  return 0;
}

int enet_address_get_host_ip(const ENetAddress* address, char* name, size_t nameLength) {
  struct in_addr in;
  in.s_addr = address->host;
  return inet_ntop(AF_INET, &in, name, (socklen_t)nameLength) ? 0 : -1;
}

int enet_address_get_host(const ENetAddress* address, char* name, size_t nameLength) {
  return enet_address_get_host_ip(address, name, nameLength);
}

ENetSocket enet_socket_create(ENetSocketType type) {
  if (type != ENET_SOCKET_TYPE_DATAGRAM) return ENET_SOCKET_NULL;
  int i = 0;
  while (i < MAX_SOCKETS && sockets[i].used) ++i;
  if (i == MAX_SOCKETS) return ENET_SOCKET_NULL;
  char* url = px_enet_websocket_url();
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url;
  attributes.createOnMainThread = EM_TRUE;
  const EMSCRIPTEN_WEBSOCKET_T ws = emscripten_websocket_new(&attributes);
  free(url);
  if (ws <= 0) return ENET_SOCKET_NULL;
  Socket* s = &sockets[i];
  memset(s, 0, sizeof *s);
  s->used = 1;
  s->ws = ws;
  s->port = (enet_uint16)(FIRST_EPHEMERAL_PORT + i);
  emscripten_websocket_set_onopen_callback(ws, s, OnOpen);
  emscripten_websocket_set_onmessage_callback(ws, s, OnMessage);
  emscripten_websocket_set_onclose_callback(ws, s, OnClose);
  emscripten_websocket_set_onerror_callback(ws, s, OnError);
  return i;
}

int enet_socket_bind(ENetSocket socket, const ENetAddress* address) {
  Socket* s = SocketOf(socket);
  if (!s) return -1;
  if (address && address->port != 0) s->port = address->port;
  return 0;
}

int enet_socket_get_address(ENetSocket socket, ENetAddress* address) {
  Socket* s = SocketOf(socket);
  if (!s) return -1;
  address->host = ENET_HOST_ANY;
  address->port = s->port;
  return 0;
}

int enet_socket_listen(ENetSocket socket, int backlog) {
  (void)socket;
  (void)backlog;
  return -1;
}

int enet_socket_set_option(ENetSocket socket, ENetSocketOption option, int value) {
  (void)option;
  (void)value;
  return SocketOf(socket) ? 0 : -1;
}

int enet_socket_get_option(ENetSocket socket, ENetSocketOption option, int* value) {
  (void)option;
  if (!SocketOf(socket)) return -1;
  *value = 0;
  return 0;
}

int enet_socket_connect(ENetSocket socket, const ENetAddress* address) {
  (void)socket;
  (void)address;
  return -1;
}

ENetSocket enet_socket_accept(ENetSocket socket, ENetAddress* address) {
  (void)socket;
  (void)address;
  return ENET_SOCKET_NULL;
}

int enet_socket_shutdown(ENetSocket socket, ENetSocketShutdown how) {
  (void)how;
  return SocketOf(socket) ? 0 : -1;
}

void enet_socket_destroy(ENetSocket socket) {
  Socket* s = SocketOf(socket);
  if (!s) return;
  if (!s->closed) emscripten_websocket_close(s->ws, 1000, "");
  emscripten_websocket_delete(s->ws);
  Clear(&s->inbox);
  Clear(&s->outbox);
  memset(s, 0, sizeof *s);
}

/* The buffers joined into one message; a socket whose WebSocket has closed
 * sends nothing, as a datagram to nowhere is lost. */
int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
  Socket* s = SocketOf(socket);
  if (!s) return -1;
  enet_uint8 joined[MAX_DATAGRAM];
  size_t size = 0;
  for (size_t i = 0; i < bufferCount; ++i) {
    if (size + buffers[i].dataLength > sizeof joined) return -1;
    memcpy(joined + size, buffers[i].data, buffers[i].dataLength);
    size += buffers[i].dataLength;
  }
  if (address) s->peer = *address;
  if (s->open) emscripten_websocket_send_binary(s->ws, joined, (uint32_t)size);
  else if (!s->closed) Push(&s->outbox, joined, size);
  return (int)size;
}

/* The next datagram that fits the buffers (the longer ones are dropped, as
 * ENet would drop a truncated one), from the server's address. */
int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
  Socket* s = SocketOf(socket);
  if (!s) return -1;
  size_t room = 0;
  for (size_t i = 0; i < bufferCount; ++i) room += buffers[i].dataLength;
  Datagram* d;
  while ((d = Pop(&s->inbox)) != NULL) {
    if (d->size > room) {
      free(d);
      continue;
    }
    size_t at = 0;
    for (size_t i = 0; i < bufferCount && at < d->size; ++i) {
      size_t n = d->size - at < buffers[i].dataLength ? d->size - at : buffers[i].dataLength;
      memcpy(buffers[i].data, d->bytes + at, n);
      at += n;
    }
    if (address) *address = s->peer;
    const int size = (int)d->size;
    free(d);
    return size;
  }
  return 0;
}

int enet_socketset_select(ENetSocket maxSocket, ENetSocketSet* readSet, ENetSocketSet* writeSet, enet_uint32 timeout) {
  (void)maxSocket;
  (void)readSet;
  (void)writeSet;
  (void)timeout;
  return 0;
}

/* Never waits: says at once whether a datagram is there to read. */
int enet_socket_wait(ENetSocket socket, enet_uint32* condition, enet_uint32 timeout) {
  (void)timeout;
  Socket* s = SocketOf(socket);
  if (!s) return -1;
  const enet_uint32 wanted = *condition;
  *condition = ENET_SOCKET_WAIT_NONE;
  if ((wanted & ENET_SOCKET_WAIT_SEND) && !s->closed) *condition |= ENET_SOCKET_WAIT_SEND;
  if ((wanted & ENET_SOCKET_WAIT_RECEIVE) && s->inbox.head) *condition |= ENET_SOCKET_WAIT_RECEIVE;
  return 0;
}
