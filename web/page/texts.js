// Every note the page's scripts show in the status line, and the buttons that
// go with them, each written here once. A note with a button says what the
// button does: "<label> 버튼으로 <does>" (status.js).

// --- The calculator on its way, or unable to start ---------------------------

export const loading = "계산기를 불러오는 중입니다…";
export const linesWaiting = (count) => ` 입력한 ${count}줄은 준비되면 차례로 처리합니다.`;

// A script of the page refused (a blocker, an extension): the intake script
// says so where the page's own script never ran.
export const blockedScript = "브라우저나 확장 프로그램이 계산기의 스크립트를 막았습니다. " +
  "이 페이지의 스크립트를 허용한 뒤 새로 고쳐 주세요.";

// Why the calculator could not start, each with what the player can do.
export const cannotStart = {
  // WebAssembly turned off (hardened settings, a lockdown mode) or refused.
  webAssembly: "이 브라우저에서는 WebAssembly가 꺼져 있어 계산기를 실행할 수 없습니다. " +
    "브라우저 설정에서 WebAssembly를 허용하거나 다른 브라우저로 열어 주세요.",
  blocked: blockedScript,
  // The calculator itself came cut short or damaged.
  fetch: "계산기 파일을 온전히 받지 못했습니다. 인터넷 연결을 확인한 뒤 페이지를 새로 고쳐 주세요.",
  // Anything else, once it had started.
  other: "계산기가 멈췄습니다. 페이지를 새로 고쳐 주세요.",
};

// --- Links --------------------------------------------------------------------

// Why a link could not be followed; the calculator opens without its lines.
export const linkRefused = {
  malformed: "링크가 깨져 있어 그 안의 입력을 불러오지 못했습니다.",
  control: "링크에 입력할 수 없는 문자가 들어 있어 그 안의 입력을 불러오지 못했습니다.",
  long: "링크가 너무 길어 그 안의 입력을 불러오지 못했습니다.",
  foreign: "이 계산기의 링크가 아니어서 따라가지 못했습니다.",
};

// --- The run, kept and undone ---------------------------------------------

export const restarted = "새로 시작했습니다.";
export const linkOpened = "링크의 대화를 열었습니다.";
export const undoRestart = { label: "되돌리기", does: "새로 시작하기 전의 대화로 돌아갑니다." };
export const undoLink = { label: "되돌리기", does: "링크를 열기 전의 대화로 돌아갑니다." };

// The tab cannot keep the dialogue and the address no longer carries it.
export const wontKeep = {
  refused: "브라우저가 저장을 막고 있어, 페이지를 새로 고치거나 닫으면 지금까지의 대화가 사라집니다.",
  full: "대화가 너무 길어 저장하지 못했습니다. 페이지를 새로 고치거나 닫으면 지금까지의 대화가 사라집니다.",
};
export const copyDialogue = { label: "대화 복사", does: "지금까지의 대화를 클립보드에 복사합니다." };
export const copied = "대화를 클립보드에 복사했습니다.";
export const notCopied = "대화를 복사하지 못했습니다. 화면에서 Ctrl+A로 선택해 복사해 주세요.";

// --- Installed and offline -------------------------------------------------

export const opensOffline = "이제 인터넷에 연결되지 않아도 이 계산기가 열립니다.";
export const newVersion = "새 버전이 준비되었습니다.";
export const startNewVersion = { label: "새 버전으로 시작", does: "지금까지의 대화를 그대로 두고 새 버전으로 바꿉니다." };
