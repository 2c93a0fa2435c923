// The version 1 event types as one enumeration per category; the value of
// each enumerator is the event's global id, its stored code. The event
// table (event_table.cc) gives every event its name, level and description.
#pragma once

#include <concepts>
#include <cstdint>

namespace v1::trc {

// Ids are below this bound.
inline constexpr uint16_t kEventIdSlots = 670;

enum class Category : uint16_t {
  Acme = 0,
  Ai = 1,
  Arc = 2,
  Auth = 3,
  Cache = 4,
  Calendar = 5,
  Cluster = 6,
  Dane = 7,
  Delivery = 8,
  Dkim = 9,
  Dkim2 = 10,
  Dmarc = 11,
  Dns = 12,
  Encryption = 13,
  Eval = 14,
  Http = 15,
  Imap = 16,
  IncomingReport = 17,
  Iprev = 18,
  Jmap = 19,
  Limit = 20,
  MailAuth = 21,
  ManageSieve = 22,
  MessageIngest = 23,
  Milter = 24,
  MtaHook = 25,
  MtaSts = 26,
  Network = 27,
  OutgoingReport = 28,
  Pop3 = 29,
  PushSubscription = 30,
  Queue = 31,
  Registry = 32,
  Resource = 33,
  Scim = 34,
  SearchIndex = 35,
  Security = 36,
  Server = 37,
  Sieve = 38,
  Smtp = 39,
  Spam = 40,
  Spf = 41,
  Store = 42,
  TaskManager = 43,
  Telemetry = 44,
  Tls = 45,
  TlsRpt = 46,
  WebDav = 47,
};

enum class AcmeEvent : uint16_t {
  AuthStart = 3,
  AuthPending = 2,
  AuthValid = 5,
  AuthCompleted = 0,
  AuthError = 1,
  AuthTooManyAttempts = 4,
  ProcessCert = 22,
  OrderStart = 20,
  OrderProcessing = 18,
  OrderCompleted = 16,
  OrderReady = 19,
  OrderValid = 21,
  OrderInvalid = 17,
  RenewBackoff = 23,
  ClientSuppliedSni = 7,
  ClientMissingSni = 6,
  TlsAlpnReceived = 25,
  TlsAlpnError = 24,
  TokenNotFound = 26,
  Error = 15,
};

enum class AiEvent : uint16_t {
  LlmResponse = 539,
  ApiError = 540,
  Request = 621,
  SpamVerdict = 622,
  SpamSkipped = 623,
  BreakerOpen = 624,
};

enum class ArcEvent : uint16_t {
  ChainInvalid = 647,
  SignatureInvalid = 648,
  HashMismatch = 649,
};

enum class AuthEvent : uint16_t {
  Success = 32,
  Failed = 30,
  TokenExpired = 537,
  MfaRequired = 31,
  TooManyAttempts = 33,
  ClientRegistration = 538,
  Error = 29,
  Warning = 578,
  CredentialExpired = 260,
};

enum class CacheEvent : uint16_t {
  Miss = 45,
  Hit = 46,
  Stale = 47,
  Update = 560,
  EntryTooLarge = 592,
  Invalidate = 600,
  SwapHit = 594,
  SwapMiss = 595,
  SwapWrite = 596,
  SwapError = 597,
  SwapMetrics = 598,
  SwapFlush = 599,
};

enum class CalendarEvent : uint16_t {
  RuleExpansionError = 559,
  AlarmSent = 562,
  AlarmSkipped = 563,
  AlarmRecipientOverride = 564,
  AlarmFailed = 565,
  ItipMessageSent = 566,
  ItipMessageReceived = 567,
  ItipMessageError = 568,
};

enum class ClusterEvent : uint16_t {
  Startup = 262,
  SubscriberStart = 34,
  SubscriberStop = 35,
  SubscriberError = 36,
  SubscriberDisconnected = 37,
  PublisherStart = 38,
  PublisherStop = 39,
  PublisherError = 40,
  MessageReceived = 41,
  MessageSkipped = 42,
  MessageInvalid = 44,
  NodeIdRenewed = 259,
};

enum class DaneEvent : uint16_t {
  AuthenticationSuccess = 62,
  AuthenticationFailure = 61,
  NoCertificatesFound = 64,
  CertificateParseError = 63,
  TlsaRecordMatch = 68,
  TlsaRecordFetch = 65,
  TlsaRecordFetchError = 66,
  TlsaRecordNotFound = 70,
  TlsaRecordNotDnssecSigned = 69,
  TlsaRecordInvalid = 67,
  BogusDnssecRecord = 588,
};

enum class DeliveryEvent : uint16_t {
  AttemptStart = 72,
  AttemptEnd = 71,
  Completed = 75,
  Failed = 87,
  DomainDeliveryStart = 80,
  MxLookup = 96,
  MxLookupFailed = 97,
  IpLookup = 90,
  IpLookupFailed = 91,
  NullMx = 98,
  Connect = 77,
  ConnectError = 78,
  MissingOutboundHostname = 95,
  GreetingFailed = 88,
  Ehlo = 85,
  EhloRejected = 86,
  Auth = 73,
  AuthFailed = 74,
  MailFrom = 92,
  MailFromRejected = 93,
  Delivered = 79,
  RcptTo = 102,
  RcptToRejected = 104,
  RcptToFailed = 103,
  MessageRejected = 94,
  StartTls = 105,
  StartTlsUnavailable = 108,
  StartTlsError = 107,
  StartTlsDisabled = 106,
  ImplicitTlsError = 89,
  ConcurrencyLimitExceeded = 76,
  RateLimitExceeded = 99,
  DoubleBounce = 81,
  DsnSuccess = 83,
  DsnTempFail = 84,
  DsnPermFail = 82,
  RawInput = 100,
  RawOutput = 101,
};

enum class DkimEvent : uint16_t {
  Pass = 112,
  Neutral = 110,
  Fail = 109,
  PermError = 113,
  TempError = 115,
  None = 111,
  SignatureInvalid = 643,
  PublicKeyError = 644,
  VerificationFailed = 645,
  HashMismatch = 646,
  SignerNotFound = 114,
  BuildError = 575,
  SignatureCreated = 579,
  SignaturePublished = 580,
  SignatureRetiring = 581,
  SignatureRetired = 582,
  SignatureDeleted = 583,
};

enum class Dkim2Event : uint16_t {
  InstanceInvalid = 633,
  SignatureInvalid = 634,
  ChainInvalid = 635,
  TimestampInvalid = 636,
  EnvelopeMismatch = 637,
  CustodyBroken = 638,
  PublicKeyError = 639,
  VerificationFailed = 640,
  HashMismatch = 641,
  RecipeError = 642,
  SigningFailed = 650,
  DsnNotAligned = 666,
  DsnPropagated = 667,
};

enum class DmarcEvent : uint16_t {
  Pass = 118,
  Fail = 116,
  PermError = 119,
  TempError = 120,
  None = 117,
};

enum class DnsEvent : uint16_t {
  RecordCreated = 8,
  RecordCreationFailed = 9,
  RecordDeletionFailed = 10,
  RecordNotPropagated = 12,
  RecordLookupFailed = 11,
  RecordPropagated = 13,
  RecordPropagationTimeout = 14,
};

enum class EncryptionEvent : uint16_t {
  EncryptionSkipped = 655,
  AtRestEncrypted = 658,
  GatewayEncrypted = 656,
  GatewayPlaintext = 657,
  GatewayBounced = 659,
  KeyLookup = 660,
  KeyHarvested = 661,
  KeyChange = 662,
  CrlFetchFailed = 663,
  DnssecBogus = 664,
  KeyUnusable = 665,
};

enum class EvalEvent : uint16_t {
  Result = 123,
  Error = 122,
  DirectoryNotFound = 121,
  StoreNotFound = 124,
};

enum class HttpEvent : uint16_t {
  ConnectionStart = 137,
  ConnectionEnd = 136,
  Error = 138,
  RequestUrl = 140,
  RequestBody = 139,
  ResponseBody = 141,
  XForwardedMissing = 142,
  XForwardedInvalid = 625,
};

enum class ImapEvent : uint16_t {
  ConnectionStart = 147,
  ConnectionEnd = 146,
  GetAcl = 155,
  SetAcl = 172,
  MyRights = 164,
  ListRights = 160,
  Append = 143,
  Capabilities = 144,
  Id = 156,
  Close = 145,
  Copy = 148,
  Move = 163,
  CreateMailbox = 149,
  DeleteMailbox = 150,
  RenameMailbox = 169,
  Enable = 151,
  Expunge = 153,
  Fetch = 154,
  IdleStart = 157,
  IdleStop = 158,
  List = 159,
  Lsub = 162,
  Logout = 161,
  Namespace = 165,
  Noop = 166,
  Search = 170,
  Sort = 173,
  Select = 171,
  Status = 174,
  Store = 175,
  Subscribe = 176,
  Unsubscribe = 178,
  Thread = 177,
  UidBatches = 593,
  GetQuota = 52,
  GetMetadata = 607,
  SetMetadata = 608,
  Error = 152,
  RawInput = 167,
  RawOutput = 168,
};

enum class IncomingReportEvent : uint16_t {
  DmarcReport = 184,
  DmarcReportWithWarnings = 185,
  TlsReport = 190,
  TlsReportWithWarnings = 191,
  AbuseReport = 179,
  AuthFailureReport = 181,
  FraudReport = 186,
  NotSpamReport = 188,
  VirusReport = 193,
  OtherReport = 189,
  MessageParseFailed = 187,
  DmarcParseFailed = 183,
  TlsRpcParseFailed = 192,
  ArfParseFailed = 180,
  DecompressError = 182,
};

enum class IprevEvent : uint16_t {
  Pass = 196,
  Fail = 194,
  PermError = 197,
  TempError = 198,
  None = 195,
};

enum class JmapEvent : uint16_t {
  MethodCall = 207,
  InvalidArguments = 205,
  RequestTooLarge = 211,
  StateMismatch = 212,
  AnchorNotFound = 202,
  UnsupportedFilter = 216,
  UnsupportedSort = 217,
  UnknownMethod = 215,
  InvalidResultReference = 206,
  Forbidden = 204,
  AccountNotFound = 199,
  AccountNotSupportedByMethod = 200,
  AccountReadOnly = 201,
  FromAccountNotFound = 653,
  FromAccountNotSupportedByMethod = 654,
  NotFound = 208,
  CannotCalculateChanges = 203,
  UnknownDataType = 214,
  UnknownCapability = 213,
  NotJson = 209,
  NotRequest = 210,
  WebsocketStart = 219,
  WebsocketStop = 220,
  WebsocketError = 218,
  ExpandDurationTooLarge = 602,
  CannotCalculateOccurrences = 603,
  TooLarge = 604,
  RateLimit = 605,
  ObjectNotFound = 606,
};

enum class LimitEvent : uint16_t {
  SizeRequest = 227,
  SizeUpload = 228,
  CallsIn = 222,
  ConcurrentRequest = 224,
  ConcurrentUpload = 225,
  ConcurrentConnection = 223,
  Quota = 226,
  BlobQuota = 221,
  TenantQuota = 536,
  TooManyRequests = 229,
  MemoryBudget = 627,
};

enum class MailAuthEvent : uint16_t {
  ParseError = 238,
  MissingParameters = 236,
  NoHeadersFound = 237,
  Crypto = 231,
  Io = 235,
  Base64 = 230,
  DnsError = 232,
  DnsRecordNotFound = 234,
  DnsInvalidRecordType = 233,
  PolicyNotAligned = 239,
};

enum class ManageSieveEvent : uint16_t {
  ConnectionStart = 243,
  ConnectionEnd = 242,
  CreateScript = 244,
  UpdateScript = 258,
  GetScript = 247,
  DeleteScript = 245,
  RenameScript = 254,
  CheckScript = 241,
  HaveSpace = 248,
  ListScripts = 249,
  SetActive = 255,
  Capabilities = 240,
  StartTls = 256,
  Unauthenticate = 257,
  Logout = 250,
  Noop = 251,
  Error = 246,
  RawInput = 252,
  RawOutput = 253,
};

enum class MessageIngestEvent : uint16_t {
  Ham = 267,
  Spam = 270,
  ImapAppend = 268,
  JmapAppend = 269,
  Duplicate = 265,
  Error = 266,
};

enum class MilterEvent : uint16_t {
  Read = 283,
  Write = 287,
  ActionAccept = 271,
  ActionDiscard = 273,
  ActionReject = 274,
  ActionTempFail = 277,
  ActionReplyCode = 275,
  ActionConnectionFailure = 272,
  ActionShutdown = 276,
  IoError = 281,
  FrameTooLarge = 280,
  FrameInvalid = 279,
  UnexpectedResponse = 286,
  Timeout = 284,
  TlsInvalidName = 285,
  Disconnected = 278,
  ParseError = 282,
};

enum class MtaHookEvent : uint16_t {
  ActionAccept = 288,
  ActionDiscard = 289,
  ActionReject = 291,
  ActionQuarantine = 290,
  Error = 292,
};

enum class MtaStsEvent : uint16_t {
  Authorized = 293,
  NotAuthorized = 295,
  PolicyFetch = 296,
  PolicyNotFound = 298,
  PolicyFetchError = 297,
  InvalidPolicy = 294,
};

enum class NetworkEvent : uint16_t {
  ListenStart = 305,
  ListenStop = 306,
  ListenError = 304,
  BindError = 300,
  ReadError = 308,
  WriteError = 312,
  FlushError = 303,
  AcceptError = 299,
  SplitError = 310,
  Timeout = 311,
  Closed = 301,
  ProxyError = 307,
  SetOptError = 309,
};

enum class OutgoingReportEvent : uint16_t {
  SpfReport = 326,
  SpfRateLimited = 325,
  DkimReport = 314,
  DkimRateLimited = 313,
  DmarcReport = 317,
  DmarcRateLimited = 316,
  DmarcAggregateReport = 315,
  TlsAggregate = 328,
  HttpSubmission = 318,
  UnauthorizedReportingAddress = 329,
  ReportingAddressValidationError = 324,
  NotFound = 323,
  SubmissionError = 327,
  NoRecipientsFound = 322,
  Locked = 321,
  MaxSizeExceeded = 54,
};

enum class Pop3Event : uint16_t {
  ConnectionStart = 332,
  ConnectionEnd = 331,
  Delete = 333,
  Reset = 342,
  Quit = 339,
  Fetch = 335,
  List = 336,
  ListMessage = 337,
  Uidl = 345,
  UidlMessage = 346,
  Stat = 344,
  Noop = 338,
  Capabilities = 330,
  StartTls = 343,
  Utf8 = 347,
  Error = 334,
  RawInput = 340,
  RawOutput = 341,
};

enum class PushSubscriptionEvent : uint16_t {
  Success = 357,
  Error = 355,
  NotFound = 356,
};

enum class QueueEvent : uint16_t {
  Started = 374,
  MessageQueued = 364,
  AuthenticatedMessageQueued = 365,
  ReportQueued = 366,
  DsnQueued = 363,
  AutogeneratedQueued = 362,
  Rescheduled = 369,
  Locked = 361,
  BlobNotFound = 358,
  RateLimitExceeded = 368,
  ConcurrencyLimitExceeded = 359,
  QuotaExceeded = 367,
  BackPressure = 43,
};

enum class RegistryEvent : uint16_t {
  LocalReadError = 57,
  LocalWriteError = 49,
  LocalParseError = 55,
  ReadError = 60,
  WriteError = 53,
  DeserializationError = 51,
  BuildError = 56,
  BuildWarning = 50,
  NotSupported = 59,
  ValidationError = 58,
};

enum class ResourceEvent : uint16_t {
  NotFound = 373,
  BadParameters = 370,
  Error = 372,
  DownloadExternal = 371,
  ApplicationUpdated = 584,
  ApplicationUnpacked = 585,
};

enum class ScimEvent : uint16_t {
  Request = 609,
  Forbidden = 610,
  Conflict = 611,
  Error = 612,
  ResourceCreated = 613,
  ResourceUpdated = 614,
  ResourceDeleted = 615,
  Query = 616,
  BulkProcessed = 617,
  BulkAborted = 618,
  RollbackFailed = 619,
  AttributeIgnored = 620,
};

enum class SearchIndexEvent : uint16_t {
  ManagerStarted = 629,
  PartitionsAcquired = 630,
  PartitionLocked = 631,
  PartitionRetry = 632,
  BatchIndexed = 126,
  DocumentIgnored = 574,
  DocumentTruncated = 628,
  MetadataNotFound = 27,
};

enum class SecurityEvent : uint16_t {
  AuthenticationBan = 28,
  AbuseBan = 532,
  ScanBan = 541,
  LoiterBan = 533,
  IpBlocked = 302,
  IpBlockExpired = 576,
  IpAllowExpired = 577,
  IpUnauthorized = 263,
  Unauthorized = 535,
};

enum class ServerEvent : uint16_t {
  Startup = 377,
  Shutdown = 376,
  StartupError = 378,
  ThreadError = 379,
  RecoveryMode = 586,
  BootstrapMode = 587,
};

enum class SieveEvent : uint16_t {
  ActionAccept = 380,
  ActionAcceptReplace = 381,
  ActionDiscard = 382,
  ActionReject = 383,
  SendMessage = 390,
  MessageTooLarge = 385,
  ScriptNotFound = 389,
  ListNotFound = 384,
  RuntimeError = 388,
  UnexpectedError = 391,
  NotSupported = 386,
  QuotaExceeded = 387,
};

enum class SmtpEvent : uint16_t {
  ConnectionStart = 401,
  ConnectionEnd = 400,
  Error = 412,
  IdNotFound = 452,
  ConcurrencyLimitExceeded = 399,
  TransferLimitExceeded = 468,
  RateLimitExceeded = 444,
  TimeLimitExceeded = 464,
  MessageParseFailed = 434,
  MessageTooLarge = 435,
  LoopDetected = 427,
  MultipleFromDomains = 626,
  DkimPass = 406,
  DkimFail = 405,
  Dkim2Pass = 589,
  Dkim2Fail = 590,
  Dkim2DsnRejected = 591,
  ArcPass = 394,
  ArcFail = 393,
  SpfEhloPass = 457,
  SpfEhloFail = 456,
  SpfFromPass = 459,
  SpfFromFail = 458,
  DmarcPass = 408,
  DmarcFail = 407,
  IprevPass = 425,
  IprevFail = 424,
  TooManyMessages = 466,
  Ehlo = 410,
  InvalidEhlo = 420,
  DidNotSayEhlo = 404,
  EhloExpected = 411,
  LhloExpected = 426,
  MailFromUnauthenticated = 431,
  MailFromUnauthorized = 432,
  MailFromNotAllowed = 534,
  MailFromRewritten = 430,
  MailFromMissing = 429,
  MailFrom = 428,
  MultipleMailFrom = 439,
  MailboxDoesNotExist = 433,
  RelayNotAllowed = 451,
  RcptTo = 447,
  RcptToDuplicate = 448,
  RcptToRewritten = 450,
  RcptToMissing = 449,
  RcptToGreylisted = 544,
  TooManyRecipients = 467,
  TooManyInvalidRcpt = 465,
  RawInput = 445,
  RawOutput = 446,
  MissingLocalHostname = 436,
  Vrfy = 470,
  VrfyNotFound = 472,
  VrfyDisabled = 471,
  Expn = 413,
  ExpnNotFound = 415,
  ExpnDisabled = 414,
  RequireTlsDisabled = 454,
  DeliverByDisabled = 402,
  DeliverByInvalid = 403,
  FutureReleaseDisabled = 416,
  FutureReleaseInvalid = 417,
  MtPriorityDisabled = 437,
  MtPriorityInvalid = 438,
  DsnDisabled = 409,
  AuthNotAllowed = 397,
  AuthMechanismNotSupported = 396,
  AuthExchangeTooLong = 395,
  AlreadyAuthenticated = 392,
  Noop = 440,
  StartTls = 460,
  StartTlsUnavailable = 462,
  StartTlsAlready = 461,
  Rset = 455,
  Quit = 443,
  Help = 418,
  CommandNotImplemented = 398,
  InvalidCommand = 419,
  InvalidSenderAddress = 423,
  InvalidRecipientAddress = 422,
  InvalidParameter = 421,
  UnsupportedParameter = 469,
  SyntaxError = 463,
  RequestTooLarge = 453,
};

enum class SpamEvent : uint16_t {
  Pyzor = 547,
  PyzorError = 477,
  Dnsbl = 545,
  DnsblError = 546,
  TrainStarted = 571,
  TrainCompleted = 478,
  TrainSampleAdded = 127,
  TrainSampleNotFound = 474,
  Classify = 473,
  ModelLoaded = 572,
  ModelNotReady = 479,
  ModelNotFound = 480,
  RulesUpdated = 264,
};

enum class SpfEvent : uint16_t {
  Pass = 484,
  Fail = 481,
  SoftFail = 486,
  Neutral = 482,
  TempError = 487,
  PermError = 485,
  None = 483,
};

enum class StoreEvent : uint16_t {
  AssertValueFailed = 488,
  FoundationdbError = 501,
  MysqlError = 505,
  PostgresqlError = 510,
  RocksdbError = 512,
  SqliteError = 515,
  LdapError = 503,
  ElasticsearchError = 499,
  MeilisearchError = 573,
  RedisError = 511,
  S3Error = 513,
  AzureError = 542,
  FilesystemError = 500,
  PoolError = 509,
  DataCorruption = 494,
  DecompressError = 497,
  DecryptError = 668,
  DeserializeError = 498,
  NotFound = 507,
  NotConfigured = 506,
  NotSupported = 508,
  UnexpectedError = 516,
  CryptoError = 493,
  HttpStoreError = 476,
  BlobMissingMarker = 490,
  DataWrite = 496,
  DataIterate = 495,
  BlobRead = 491,
  BlobWrite = 492,
  BlobDelete = 489,
  SqlQuery = 514,
  LdapQuery = 504,
  LdapWarning = 502,
  HttpStoreFetch = 475,
  AutoExpunge = 348,
  BlobStorePurged = 353,
  BlobStoreRecoded = 669,
  DataStorePurged = 352,
};

enum class TaskManagerEvent : uint16_t {
  TaskAcquired = 561,
  TaskQueued = 133,
  TaskScheduled = 354,
  TaskLocked = 128,
  TaskIgnored = 569,
  TaskFailed = 570,
  TaskRetry = 48,
  TaskStalled = 651,
  TaskExpired = 652,
  BlobNotFound = 125,
  MetadataNotFound = 129,
  SchedulerStarted = 134,
  ManagerStarted = 351,
};

enum class TelemetryEvent : uint16_t {
  AlertEvent = 531,
  AlertMessage = 349,
  LogError = 518,
  WebhookError = 522,
  OtelExporterError = 519,
  OtelMetricsExporterError = 520,
  PrometheusExporterError = 521,
  JournalError = 517,
  EventsDropped = 601,
  MetricsCollected = 135,
  MetricsStored = 350,
  MetricsPushed = 130,
};

enum class TlsEvent : uint16_t {
  Handshake = 526,
  HandshakeError = 527,
  NotConfigured = 530,
  CertificateNotFound = 525,
  NoCertificatesAvailable = 529,
  MultipleCertificatesAvailable = 528,
  ExpiredCertificateRemoved = 261,
};

enum class TlsRptEvent : uint16_t {
  RecordFetch = 523,
  RecordFetchError = 524,
  RecordNotFound = 543,
};

enum class WebDavEvent : uint16_t {
  Propfind = 131,
  Proppatch = 132,
  Get = 319,
  Head = 557,
  Report = 320,
  Mkcol = 360,
  Mkcalendar = 558,
  Delete = 441,
  Put = 442,
  Post = 548,
  Patch = 549,
  Copy = 550,
  Move = 551,
  Lock = 552,
  Unlock = 553,
  Acl = 554,
  Options = 556,
  Error = 555,
};

// The category of each category enumeration.
template <class E>
struct CategoryOf;
template <>
struct CategoryOf<AcmeEvent> {
  static constexpr Category value = Category::Acme;
};
template <>
struct CategoryOf<AiEvent> {
  static constexpr Category value = Category::Ai;
};
template <>
struct CategoryOf<ArcEvent> {
  static constexpr Category value = Category::Arc;
};
template <>
struct CategoryOf<AuthEvent> {
  static constexpr Category value = Category::Auth;
};
template <>
struct CategoryOf<CacheEvent> {
  static constexpr Category value = Category::Cache;
};
template <>
struct CategoryOf<CalendarEvent> {
  static constexpr Category value = Category::Calendar;
};
template <>
struct CategoryOf<ClusterEvent> {
  static constexpr Category value = Category::Cluster;
};
template <>
struct CategoryOf<DaneEvent> {
  static constexpr Category value = Category::Dane;
};
template <>
struct CategoryOf<DeliveryEvent> {
  static constexpr Category value = Category::Delivery;
};
template <>
struct CategoryOf<DkimEvent> {
  static constexpr Category value = Category::Dkim;
};
template <>
struct CategoryOf<Dkim2Event> {
  static constexpr Category value = Category::Dkim2;
};
template <>
struct CategoryOf<DmarcEvent> {
  static constexpr Category value = Category::Dmarc;
};
template <>
struct CategoryOf<DnsEvent> {
  static constexpr Category value = Category::Dns;
};
template <>
struct CategoryOf<EncryptionEvent> {
  static constexpr Category value = Category::Encryption;
};
template <>
struct CategoryOf<EvalEvent> {
  static constexpr Category value = Category::Eval;
};
template <>
struct CategoryOf<HttpEvent> {
  static constexpr Category value = Category::Http;
};
template <>
struct CategoryOf<ImapEvent> {
  static constexpr Category value = Category::Imap;
};
template <>
struct CategoryOf<IncomingReportEvent> {
  static constexpr Category value = Category::IncomingReport;
};
template <>
struct CategoryOf<IprevEvent> {
  static constexpr Category value = Category::Iprev;
};
template <>
struct CategoryOf<JmapEvent> {
  static constexpr Category value = Category::Jmap;
};
template <>
struct CategoryOf<LimitEvent> {
  static constexpr Category value = Category::Limit;
};
template <>
struct CategoryOf<MailAuthEvent> {
  static constexpr Category value = Category::MailAuth;
};
template <>
struct CategoryOf<ManageSieveEvent> {
  static constexpr Category value = Category::ManageSieve;
};
template <>
struct CategoryOf<MessageIngestEvent> {
  static constexpr Category value = Category::MessageIngest;
};
template <>
struct CategoryOf<MilterEvent> {
  static constexpr Category value = Category::Milter;
};
template <>
struct CategoryOf<MtaHookEvent> {
  static constexpr Category value = Category::MtaHook;
};
template <>
struct CategoryOf<MtaStsEvent> {
  static constexpr Category value = Category::MtaSts;
};
template <>
struct CategoryOf<NetworkEvent> {
  static constexpr Category value = Category::Network;
};
template <>
struct CategoryOf<OutgoingReportEvent> {
  static constexpr Category value = Category::OutgoingReport;
};
template <>
struct CategoryOf<Pop3Event> {
  static constexpr Category value = Category::Pop3;
};
template <>
struct CategoryOf<PushSubscriptionEvent> {
  static constexpr Category value = Category::PushSubscription;
};
template <>
struct CategoryOf<QueueEvent> {
  static constexpr Category value = Category::Queue;
};
template <>
struct CategoryOf<RegistryEvent> {
  static constexpr Category value = Category::Registry;
};
template <>
struct CategoryOf<ResourceEvent> {
  static constexpr Category value = Category::Resource;
};
template <>
struct CategoryOf<ScimEvent> {
  static constexpr Category value = Category::Scim;
};
template <>
struct CategoryOf<SearchIndexEvent> {
  static constexpr Category value = Category::SearchIndex;
};
template <>
struct CategoryOf<SecurityEvent> {
  static constexpr Category value = Category::Security;
};
template <>
struct CategoryOf<ServerEvent> {
  static constexpr Category value = Category::Server;
};
template <>
struct CategoryOf<SieveEvent> {
  static constexpr Category value = Category::Sieve;
};
template <>
struct CategoryOf<SmtpEvent> {
  static constexpr Category value = Category::Smtp;
};
template <>
struct CategoryOf<SpamEvent> {
  static constexpr Category value = Category::Spam;
};
template <>
struct CategoryOf<SpfEvent> {
  static constexpr Category value = Category::Spf;
};
template <>
struct CategoryOf<StoreEvent> {
  static constexpr Category value = Category::Store;
};
template <>
struct CategoryOf<TaskManagerEvent> {
  static constexpr Category value = Category::TaskManager;
};
template <>
struct CategoryOf<TelemetryEvent> {
  static constexpr Category value = Category::Telemetry;
};
template <>
struct CategoryOf<TlsEvent> {
  static constexpr Category value = Category::Tls;
};
template <>
struct CategoryOf<TlsRptEvent> {
  static constexpr Category value = Category::TlsRpt;
};
template <>
struct CategoryOf<WebDavEvent> {
  static constexpr Category value = Category::WebDav;
};

template <class E>
concept CategoryEvent = requires {
  { CategoryOf<E>::value } -> std::convertible_to<Category>;
};

}  // namespace v1::trc
